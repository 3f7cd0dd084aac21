// Test helper: rewrites KEY of section S in the given profile file, alternating the
// values "old" and "new", until it is killed.
#include "core/config/ProfileStore.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    for (unsigned long i = 0;; ++i) {
        if (!hvx::WriteProfileString("S", "KEY", (i % 2) ? "new" : "old", argv[1])) {
            std::fprintf(stderr, "write failed\n");
            return 1;
        }
    }
}
