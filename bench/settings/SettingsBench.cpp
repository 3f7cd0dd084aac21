// Saving the Apache page's nine directives into a 20,000-line httpd.conf (and the two small
// PHP files), next to sed -i doing the same nine first-match substitutions (one sed process
// per file, as a shell script would). Saving the PHP page into a 5 MB PHP.INI next to sed -i
// making the same changes, and opening the page next to PHP's own parse_ini_file of the same
// file (timed inside PHP, without its start-up).
#include "core/settings/ApacheSettingsModel.h"
#include "core/settings/PhpSettingsModel.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Builds the fixture under the temp directory, named by process id: an httpd.conf of 10,000
// comment lines, then the five page directives, then 9,995 Directory lines, 20,000 lines in all,
// with the directives near the middle.
std::string MakeInstallDir() {
    const fs::path root =
        fs::temp_directory_path() / ("settings-bench-" + std::to_string(::getpid()));
    fs::create_directories(root / "Server/Apache/conf/mod");
    std::ofstream httpd(root / "Server/Apache/conf/httpd.conf", std::ios::binary);
    for (int i = 0; i < 10000; ++i)
        httpd << "# comment line " << i << " that explains a setting at some length\n";
    httpd << "Port 80\nServerName 127.0.0.1\nServerAdmin admin@localhost\n"
             "DocumentRoot \"/srv/htdocs\"\nDirectoryIndex index.html index.php\n";
    for (int i = 0; i < 9995; ++i)
        httpd << "    <Directory \"/srv/htdocs/d" << i << "\">Require all granted</Directory>\n";
    // Each small file holds the two directives the page edits in it: the ScriptAlias or LoadModule
    // line and an AddType line.
    std::ofstream(root / "Server/Apache/conf/mod/mod_cgi_php.conf", std::ios::binary)
        << "ScriptAlias /PHP4/ \"/srv/php/\"\nAddType application/x-httpd-php .php\n";
    std::ofstream(root / "Server/Apache/conf/mod/mod_php.conf", std::ios::binary)
        << "LoadModule php4_module \"/srv/php4apache.so\"\nAddType application/x-httpd-php .php\n";

    // A PHP.INI of 5 MB: the page's keys among 60,000 other commented keys, in its sections.
    fs::create_directories(root / "Server/PHP4");
    // 30,000 commented keys come before the page's keys and 30,000 after them, so 120,000 lines of
    // filler surround those keys and a search for any of them passes half the file.
    std::ofstream ini(root / "Server/PHP4/PHP.INI", std::ios::binary);
    ini << "[PHP]\n";
    for (int i = 0; i < 30000; ++i) {
        ini << "; setting_" << i << " sets how a part of the engine behaves\n";
        ini << "setting_" << i << " = value_" << i << "\n";
    }
    ini << "register_globals = Off\nauto_prepend_file =\nauto_append_file =\n"
           "default_mimetype = \"text/html\"\ndefault_charset = \"UTF-8\"\n"
           "include_path = \".:/usr/share/php\"\ndoc_root =\nuser_dir =\n"
           "extension_dir = \"/srv/php/ext\"\nfile_uploads = On\nupload_tmp_dir = \"/tmp\"\n"
           "upload_max_filesize = 20M\npost_max_size = 21M\nmax_execution_time = 30\n"
           "max_input_time = 60\nmemory_limit = 8M\n";
    for (int i = 30000; i < 60000; ++i) {
        ini << "; setting_" << i << " sets how a part of the engine behaves\n";
        ini << "setting_" << i << " = value_" << i << "\n";
    }
    ini << "[mail function]\nSMTP = localhost\nsendmail_from = me@localhost\n"
           "[Session]\nsession.save_path = \"/tmp\"\n";
    // The trailing slash lets callers append relative paths directly, as in InstallDir() +
    // "Server/PHP4/PHP.INI".
    return root.string() + "/";
}

const std::string& InstallDir() {
    // As a function-local static, the fixture is built on the first call only and shared by every
    // benchmark, so each one works on files the earlier ones have already changed.
    static const std::string dir = MakeInstallDir();
    return dir;
}

void BM_ApachePageSave(benchmark::State& state) {
    hvx::ApacheSettingsModel model(InstallDir());
    model.Load();
    int round = 0;
    for (auto _ : state) {
        // round % 2 alternates n between "1" and "0": round 1 writes Port 8081 and round 2 writes
        // Port 8080, so every save changes all nine values from the ones in the file.
        const std::string n = std::to_string(++round % 2);
        auto& v = model.Current();
        v = {"808" + n,
             "host" + n,
             "admin" + n + "@localhost",
             "index" + n,
             "\"/srv/root" + n + "\"",
             "\"/srv/php" + n + "/\"",
             ".php .php" + n,
             "\"/srv/mod" + n + ".so\"",
             ".php .phtml" + n};
        benchmark::DoNotOptimize(model.Save());
    }
}
BENCHMARK(BM_ApachePageSave)->Unit(benchmark::kMillisecond);

std::string SedFirst(const std::string& key, const std::string& line) {
    // The first line holding the key (after blanks, then a blank, a tab or the end).
    const std::string match = "^[[:space:]]*" + key + "([[:space:]]|$)";
    // For key Port and line Port 8081 this gives -e
    // '0,\%^[[:space:]]*Port([[:space:]]|$)%s%^[[:space:]]*Port([[:space:]]|$).*%Port 8081%'.
    return " -e '0,\\%" + match + "%s%" + match + ".*%" + line + "%'";
}

void BM_SedNineSubstitutions(benchmark::State& state) {
    const std::string conf = InstallDir() + "Server/Apache/conf/";
    int round = 0;
    for (auto _ : state) {
        const std::string n = std::to_string(++round % 2);
        // Five expressions for httpd.conf and two for each mod file give the nine substitutions,
        // with one sed process per file.
        const std::string httpd = "sed -i -E" + SedFirst("Port", "Port 808" + n) +
                                  SedFirst("ServerName", "ServerName host" + n) +
                                  SedFirst("ServerAdmin", "ServerAdmin admin" + n + "@localhost") +
                                  SedFirst("DirectoryIndex", "DirectoryIndex index" + n) +
                                  SedFirst("DocumentRoot", "DocumentRoot \"/srv/root" + n + "\"") +
                                  " '" + conf + "httpd.conf'";
        const std::string cgi =
            "sed -i -E" +
            SedFirst("ScriptAlias /PHP4/", "ScriptAlias /PHP4/ \"/srv/php" + n + "/\"") +
            SedFirst("AddType application/x-httpd-php",
                     "AddType application/x-httpd-php .php .php" + n) +
            " '" + conf + "mod/mod_cgi_php.conf'";
        const std::string mod =
            "sed -i -E" +
            SedFirst("LoadModule php4_module", "LoadModule php4_module \"/srv/mod" + n + ".so\"") +
            SedFirst("AddType application/x-httpd-php",
                     "AddType application/x-httpd-php .php .phtml" + n) +
            " '" + conf + "mod/mod_php.conf'";
        // std::system returns nonzero when sed fails, and the benchmark then stops at that
        // iteration.
        if (std::system(httpd.c_str()) != 0 || std::system(cgi.c_str()) != 0 ||
            std::system(mod.c_str()) != 0) {
            state.SkipWithError("sed failed");
            return;
        }
    }
}
BENCHMARK(BM_SedNineSubstitutions)->Unit(benchmark::kMillisecond);

void BM_ApachePageLoad(benchmark::State& state) {
    for (auto _ : state) {
        // The model is built anew each iteration, so the timing covers construction as well as
        // Load.
        hvx::ApacheSettingsModel model(InstallDir());
        benchmark::DoNotOptimize(model.Load());
    }
}
BENCHMARK(BM_ApachePageLoad)->Unit(benchmark::kMillisecond);

std::string PhpIni() {
    return InstallDir() + "Server/PHP4/PHP.INI";
}

// The limits preset and the mail server, switched between two entries: seven values.
void BM_PhpPageSave(benchmark::State& state) {
    hvx::PhpSettingsModel model(InstallDir());
    model.Load();
    int round = 0;
    for (auto _ : state) {
        const int n = ++round % 2;
        // Odd rounds apply limit preset 2 and mail preset 3, even rounds presets 1 and 7, so each
        // save switches between two different sets.
        model.ApplyLimitPreset(n == 0 ? 1 : 2);
        model.ApplySmtpPreset(n == 0 ? 7 : 3);
        benchmark::DoNotOptimize(model.Save());
        state.PauseTiming();
        // Pausing keeps this re-read out of the figure, which then counts the presets and the save
        // alone.
        model.Load(); // what the next save compares against (the sheet reopened)
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PhpPageSave)->Unit(benchmark::kMillisecond);

void BM_SedPhpIniSevenSubstitutions(benchmark::State& state) {
    int round = 0;
    for (auto _ : state) {
        const bool second = ++round % 2 == 0;
        auto sub = [](const std::string& key, const std::string& value) {
            // Replaces the first line that starts with the key, any spaces and =, with key=value
            // without spaces: memory_limit = 8M becomes memory_limit=16M on an even round.
            return " -e '0,/^" + key + " *=/s/^" + key + " *=.*/" + key + "=" + value + "/'";
        };
        // All seven expressions go to one sed process that rewrites the 5 MB file once per
        // iteration.
        const std::string cmd = "sed -i" + sub("file_uploads", "On") +
                                sub("upload_max_filesize", second ? "100M" : "20M") +
                                sub("post_max_size", second ? "120M" : "21M") +
                                sub("max_execution_time", second ? "300" : "30") +
                                sub("max_input_time", second ? "120" : "60") +
                                sub("memory_limit", second ? "16M" : "8M") +
                                sub("SMTP", second ? "mail.bora.net" : "localhost") + " '" +
                                PhpIni() + "'";
        if (std::system(cmd.c_str()) != 0) {
            state.SkipWithError("sed failed");
            return;
        }
    }
}
BENCHMARK(BM_SedPhpIniSevenSubstitutions)->Unit(benchmark::kMillisecond);

void BM_PhpPageOpen(benchmark::State& state) {
    for (auto _ : state) {
        hvx::PhpSettingsModel model(InstallDir());
        benchmark::DoNotOptimize(model.Load());
    }
}
BENCHMARK(BM_PhpPageOpen)->Unit(benchmark::kMillisecond);

// parse_ini_file timed inside PHP (one run of the interpreter per iteration, its start not
// counted).
void BM_PhpParseIniFile(benchmark::State& state) {
    // -n runs PHP without any php.ini; hrtime(true) gives nanoseconds, so dividing the difference
    // by 1e9 prints seconds, and the file is parsed with sections and with values left raw.
    const std::string cmd = "php -n -r '$t = hrtime(true); parse_ini_file(\"" + PhpIni() +
                            "\", true, INI_SCANNER_RAW); echo (hrtime(true) - $t) / 1e9;'";
    for (auto _ : state) {
        FILE* pipe = ::popen(cmd.c_str(), "r");
        double seconds = -1;
        // A failed popen, no number printed, a nonzero exit from php or a negative value each skip
        // the benchmark.
        if (pipe == nullptr || std::fscanf(pipe, "%lf", &seconds) != 1 || ::pclose(pipe) != 0 ||
            seconds < 0) {
            state.SkipWithError("php failed");
            return;
        }
        // With UseManualTime this reported time replaces the iteration's wall time, leaving out
        // php's start-up and the pipe.
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_PhpParseIniFile)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

// main is written out so the fixture can be removed after every benchmark has run.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    // InstallDir() ends in a slash, so parent_path() of ".../settings-bench-PID/" is the fixture
    // directory itself; the error_code overload keeps a failed removal from throwing.
    fs::remove_all(fs::path(InstallDir()).parent_path(), ec);
    return 0;
}
