#include "core/lang/LoadLangString.h"

#include "core/config/IniKeys.h"
#include "core/config/InstallLayout.h"
#include "core/config/ProfileStore.h"
#include "core/lang/LangModule.h"
#include "core/lang/LanguageStartup.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <optional>

namespace hvx {

namespace {

std::string g_installDir;

constexpr std::size_t kRingSize = 8;
constexpr std::size_t kBufferSize = 512;
std::array<std::array<char, kBufferSize>, kRingSize> g_ring{};
std::size_t g_ringIndex = kRingSize - 1;

// The module most recently loaded from a file, kept while the file stays the same so
// that a label refresh does not parse the file again.
struct CachedModule {
    std::string path;
    std::filesystem::file_time_type stamp;
    std::uintmax_t size = 0;
    std::optional<LangModule> module;
};
CachedModule g_cache;

const LangModule* ModuleFromFile(const std::string& path) {
    std::error_code ec;
    const auto stamp = std::filesystem::last_write_time(path, ec);
    if (ec)
        return nullptr;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec)
        return nullptr;
    if (g_cache.path != path || g_cache.stamp != stamp || g_cache.size != size) {
        g_cache.path = path;
        g_cache.stamp = stamp;
        g_cache.size = size;
        g_cache.module = LangModule::Load(path);
    }
    return g_cache.module ? &*g_cache.module : nullptr;
}

void CopyToBuffer(std::array<char, kBufferSize>& buf, const std::string& text) {
    std::size_t n = std::min(text.size(), kBufferSize - 1);
    // Never end inside a UTF-8 sequence.
    if (n < text.size())
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
    std::memcpy(buf.data(), text.data(), n);
    buf[n] = '\0';
}

} // namespace

void SetLangInstallDir(std::string installDir) {
    g_installDir = std::move(installDir);
}

const std::string& LangInstallDir() {
    return g_installDir;
}

const char* LoadLangString(unsigned id) {
    g_ringIndex = (g_ringIndex + 1) % kRingSize;
    auto& buf = g_ring[g_ringIndex];

    const std::string lang =
        ReadProfileString(ini::kSectionHalvex, ini::kLang, "LANG_KR", IniPath(g_installDir));
    const LangModule* module = nullptr;
    if (lang != "LANG_KR") {
        if (auto path = FindLanguageModuleFile(g_installDir, lang))
            module = ModuleFromFile(*path);
    }
    // "LANG_KR", or a module that cannot be loaded: the program's own texts.
    if (!module)
        module = &LangModule::BuiltIn();
    CopyToBuffer(buf, module->String(id));
    return buf.data();
}

} // namespace hvx
