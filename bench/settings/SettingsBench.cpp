// Saving the Apache page's nine directives into a 20,000-line httpd.conf (and the two small
// PHP files), next to sed -i doing the same nine first-match substitutions (one sed process
// per file, as a shell script would).
#include "core/settings/ApacheSettingsModel.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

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
    std::ofstream(root / "Server/Apache/conf/mod/mod_cgi_php.conf", std::ios::binary)
        << "ScriptAlias /PHP4/ \"/srv/php/\"\nAddType application/x-httpd-php .php\n";
    std::ofstream(root / "Server/Apache/conf/mod/mod_php.conf", std::ios::binary)
        << "LoadModule php4_module \"/srv/php4apache.so\"\nAddType application/x-httpd-php .php\n";
    return root.string() + "/";
}

const std::string& InstallDir() {
    static const std::string dir = MakeInstallDir();
    return dir;
}

void BM_ApachePageSave(benchmark::State& state) {
    hvx::ApacheSettingsModel model(InstallDir());
    model.Load();
    int round = 0;
    for (auto _ : state) {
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
    return " -e '0,\\%" + match + "%s%" + match + ".*%" + line + "%'";
}

void BM_SedNineSubstitutions(benchmark::State& state) {
    const std::string conf = InstallDir() + "Server/Apache/conf/";
    int round = 0;
    for (auto _ : state) {
        const std::string n = std::to_string(++round % 2);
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
        hvx::ApacheSettingsModel model(InstallDir());
        benchmark::DoNotOptimize(model.Load());
    }
}
BENCHMARK(BM_ApachePageLoad)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(fs::path(InstallDir()).parent_path(), ec);
    return 0;
}
