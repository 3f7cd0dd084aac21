/*
 * Answers are consumed first in, first out, one per Perform call. Every call is recorded in
 * requests before the queue is checked, so a call with nothing queued still shows up there, gets
 * error 7 and receives no body.
 */
#pragma once

#include "core/net/HttpTransport.h"

#include <deque>
#include <string>
#include <vector>

namespace hvx::test {

// An in-memory HttpTransport: answers requests from a queue of prepared outcomes, delivering
// each body in the given chunks, and keeps every request it saw.
class ScriptedTransport : public HttpTransport {
public:
    struct Answer {
        bool opened = true;
        std::uint32_t error = 0;
        std::vector<std::string> chunks;
    };

    void Push(Answer answer) { m_answers.push_back(std::move(answer)); }
    void PushBody(std::string body) { Push({true, 0, {std::move(body)}}); }
    void PushFailure(std::uint32_t error) { Push({false, error, {}}); }

    HttpOutcome Perform(const HttpRequest& request, const DataSink& sink) override {
        requests.push_back(request);
        HttpOutcome outcome;
        if (m_answers.empty()) {
            outcome.error = 7;
            return outcome;
        }
        Answer answer = std::move(m_answers.front());
        m_answers.pop_front();
        outcome.opened = answer.opened;
        outcome.error = answer.error;
        // The status is 200 for an opened answer and 0 otherwise, while the error is copied
        // whatever opened is, so an opened answer can carry an error along with its body.
        outcome.status = answer.opened ? 200 : 0;
        if (answer.opened) {
            for (const auto& chunk : answer.chunks) {
                // The counter goes up before the sink is called, so a chunk that the sink refuses
                // still counts.
                ++chunksDelivered;
                if (!sink(chunk))
                    break;
            }
        }
        return outcome;
    }

    std::vector<HttpRequest> requests;
    int chunksDelivered = 0;

private:
    std::deque<Answer> m_answers;
};

} // namespace hvx::test
