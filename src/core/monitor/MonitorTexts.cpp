/*
 * Holds the monitor's own messages in five languages and builds one message at a time.
 * MonitorMessage searches kTexts for the row with the requested id, and LangIndex picks that row's
 * language column. The chosen pattern is then copied with %1 and %2 replaced by the arguments.
 * Nothing is kept between calls.
 */
#include "core/monitor/MonitorTexts.h"

#include <array>

namespace hvx {

namespace {

// One row of the table: the id it answers to and its text for each column that LangIndex can
// return.
struct Entry {
    MonitorText id;
    // Korean, Japanese, English, Chinese (Simplified), Chinese (Traditional).
    std::array<const char*, 5> texts;
};

// Row order does not matter, because MonitorMessage searches the whole array. A pattern that uses
// only %1, or none, ignores the arguments it does not name.
constexpr Entry kTexts[] = {
    {MonitorText::NoTray,
     {"시스템 트레이를 찾을 수 없습니다.\n모니터 창은 계속 열려 있으며 \"숨기기\"는 창을 "
      "최소화합니다.",
      "システムトレイが見つかりません。\nモニターのウィンドウは開いたままで、「隠す」は"
      "ウィンドウを最小化します。",
      "No system tray was found.\nThe monitor stays in its window; \"Hide\" minimises it.",
      "未找到系统托盘。\n监视器窗口保持打开，“隐藏”将最小化窗口。",
      "找不到系統匣。\n監視器視窗保持開啟，「隱藏」會將視窗最小化。"}},
    {MonitorText::ServerDidNotStop,
     {"%1 서버가 30초 안에 중지되지 않았습니다.\n서비스 모드는 바뀌지 않았습니다.",
      "%1 サーバーが 30 秒以内に停止しませんでした。\nサービスモードは変更されていません。",
      "The %1 server did not stop within 30 seconds.\nThe service mode was not changed.",
      "%1 服务器未在 30 秒内停止。\n服务模式未更改。",
      "%1 伺服器未在 30 秒內停止。\n服務模式未變更。"}},
    {MonitorText::ServiceChangeFailed,
     {"%1 서비스를 바꿀 수 없습니다 (오류 %2).", "%1 サービスを変更できません (エラー %2)。",
      "The %1 service could not be changed (error %2).", "无法更改 %1 服务 (错误 %2)。",
      "無法變更 %1 服務 (錯誤 %2)。"}},
    {MonitorText::StopFailed,
     {"%1 서버를 중지할 수 없습니다 (오류 %2).", "%1 サーバーを停止できません (エラー %2)。",
      "The %1 server could not be stopped (error %2).", "无法停止 %1 服务器 (错误 %2)。",
      "無法停止 %1 伺服器 (錯誤 %2)。"}},
    {MonitorText::PortOwner,
     {"포트 %1 을(를) 사용 중: %2", "ポート %1 を使用中: %2", "Port %1 is in use by %2",
      "端口 %1 被占用: %2", "連接埠 %1 被佔用: %2"}},
    {MonitorText::OpenerMissing,
     {"데스크톱 열기 프로그램(xdg-open)이 없어 다음을 열 수 없습니다:\n%1",
      "デスクトップのオープナー (xdg-open) がないため開けません:\n%1",
      "The desktop's opener (xdg-open) was not found, so this cannot be opened:\n%1",
      "未找到桌面打开程序 (xdg-open)，无法打开:\n%1",
      "找不到桌面開啟程式 (xdg-open)，無法開啟:\n%1"}},
    {MonitorText::OpenFailed,
     {"다음을 열 수 없습니다 (오류 %2):\n%1", "開けません (エラー %2):\n%1",
      "This could not be opened (error %2):\n%1", "无法打开 (错误 %2):\n%1",
      "無法開啟 (錯誤 %2):\n%1"}},
    {MonitorText::TerminalMissing,
     {"%1 을(를) 터미널에서 실행할 수 없습니다: 프로그램이나 터미널 프로그램"
      "(x-terminal-emulator, gnome-terminal, konsole, xterm 등)이 없습니다.",
      "%1 を端末で実行できません: プログラムか端末エミュレーター (x-terminal-emulator、"
      "gnome-terminal、konsole、xterm など) がありません。",
      "%1 could not run in a terminal: the program or a terminal emulator "
      "(x-terminal-emulator, gnome-terminal, konsole, xterm...) is missing.",
      "无法在终端中运行 %1: 缺少该程序或终端程序 (x-terminal-emulator、gnome-terminal、"
      "konsole、xterm 等)。",
      "無法在終端機中執行 %1: 缺少該程式或終端機程式 (x-terminal-emulator、gnome-terminal、"
      "konsole、xterm 等)。"}},
    {MonitorText::ProgramMissing,
     {"프로그램을 찾을 수 없습니다:\n%1", "プログラムが見つかりません:\n%1",
      "The program was not found:\n%1", "未找到程序:\n%1", "找不到程式:\n%1"}},
    {MonitorText::FileMissing,
     {"파일을 찾을 수 없습니다:\n%1", "ファイルが見つかりません:\n%1",
      "The file was not found:\n%1", "未找到文件:\n%1", "找不到檔案:\n%1"}},
    {MonitorText::UpdaterMissing,
     {"업데이트 프로그램을 실행할 수 없습니다:\n%1", "アップデーターを起動できません:\n%1",
      "The updater could not be started:\n%1", "无法启动更新程序:\n%1", "無法啟動更新程式:\n%1"}},
    {MonitorText::PortNotNumber,
     {"httpd.conf 의 Port 값이 포트 번호가 아닙니다: \"%1\"",
      "httpd.conf の Port の値がポート番号ではありません: \"%1\"",
      "The Port value of httpd.conf is not a port number: \"%1\"",
      "httpd.conf 的 Port 值不是端口号: \"%1\"", "httpd.conf 的 Port 值不是連接埠號碼: \"%1\""}},
    {MonitorText::ConsoleFileFailed,
     {"MySQL 콘솔 파일을 만들 수 없습니다:\n%1",
      "MySQL コンソール用のファイルを作成できません:\n%1",
      "The MySQL console's file could not be written:\n%1", "无法写入 MySQL 控制台文件:\n%1",
      "無法寫入 MySQL 主控台檔案:\n%1"}},
    {MonitorText::PortNeedsRights,
     {"포트 %1 은(는) 관리자만 사용할 수 있습니다 (1024 미만의 포트).",
      "ポート %1 は管理者しか使えません (1024 未満のポート)。",
      "Port %1 can only be used by the administrator (ports below 1024).",
      "端口 %1 只有管理员可以使用 (低于 1024 的端口)。",
      "連接埠 %1 只有管理員可以使用 (低於 1024 的連接埠)。"}},
    {MonitorText::ServerProgramMissing,
     {"설치 폴더에 서버 프로그램이 없습니다.",
      "インストールフォルダーにサーバープログラムがありません。",
      "The server program is missing from the install directory.", "安装目录中缺少服务器程序。",
      "安裝目錄中缺少伺服器程式。"}},
    {MonitorText::ErrorCode, {"(오류 %1)", "(エラー %1)", "(error %1)", "(错误 %1)", "(錯誤 %1)"}},
    {MonitorText::ViewerMissing,
     {"데스크톱 열기 프로그램(xdg-open)도 텍스트 편집기도 없어 파일을 열 수 없습니다:\n%1",
      "デスクトップのオープナー (xdg-open) もテキストエディターもないため開けません:\n%1",
      "Neither the desktop's opener (xdg-open) nor a text editor was found, so this file "
      "cannot be opened:\n%1",
      "未找到桌面打开程序 (xdg-open) 或文本编辑器，无法打开文件:\n%1",
      "找不到桌面開啟程式 (xdg-open) 或文字編輯器，無法開啟檔案:\n%1"}},
    {MonitorText::RestartApacheNow,
     {"바뀐 아파치와 PHP 설정은 아파치를 다시 시작해야 적용됩니다.\n그때까지 아파치는 포트 %1 "
      "에서 응답합니다.\n\n지금 아파치를 다시 시작할까요?",
      "変更した Apache と PHP の設定は Apache を再起動すると有効になります。\nそれまで "
      "Apache はポート %1 で応答します。\n\n今すぐ Apache を再起動しますか?",
      "The changed Apache and PHP settings take effect when Apache restarts.\nUntil then "
      "Apache answers on port %1.\n\nRestart Apache now?",
      "更改的 Apache 和 PHP 设置在 Apache 重新启动后生效。\n在此之前 Apache 在端口 %1 上响应。"
      "\n\n现在重新启动 Apache 吗?",
      "變更的 Apache 和 PHP 設定在 Apache 重新啟動後生效。\n在此之前 Apache 在連接埠 %1 上回應。"
      "\n\n現在重新啟動 Apache 嗎?"}},
    {MonitorText::PortInUse,
     {"포트 %1 을(를) 다른 프로그램이 사용 중입니다.", "ポート %1 は別のプログラムが使用中です。",
      "Port %1 is in use by another program.", "端口 %1 被另一个程序占用。",
      "連接埠 %1 被另一個程式佔用。"}},
    {MonitorText::AccountNotSetUp,
     {"%1 계정이 설정되지 않았습니다.\n환경설정에서 아이디와 비밀번호를 입력하십시오.",
      "%1 のアカウントが設定されていません。\n環境設定でユーザー ID "
      "とパスワードを入力してください。",
      "The %1 account is not set up.\nEnter its user ID and password in the settings.",
      "%1 账户尚未设置。\n请在设置中输入用户名和密码。",
      "%1 帳戶尚未設定。\n請在設定中輸入使用者名稱和密碼。"}},
    {MonitorText::NoServiceManager,
     {"이 사용자에게는 서비스 관리자(systemd --user)가 실행되고 있지 않아 서비스 모드를 쓸 수 "
      "없습니다.\nApache 와 MySQL 은 모니터가 실행하는 프로그램으로 동작합니다.",
      "このユーザーにはサービスマネージャー (systemd --user) が動いていないため、サービスモードは"
      "使えません。\nApache と MySQL はモニターが起動するプログラムとして動作します。",
      "Service mode needs the user's service manager (systemd --user), which is not running "
      "for this user.\nApache and MySQL run as programs started by the monitor.",
      "此用户没有运行服务管理器 (systemd --user)，无法使用服务模式。\nApache 和 MySQL "
      "作为监视器启动的程序运行。",
      "此使用者沒有執行服務管理員 (systemd --user)，無法使用服務模式。\nApache 和 MySQL "
      "以監視器啟動的程式執行。"}},
};

// Matching is exact: "LANG_CN" does not catch "LANG_CNT". Every other name, including an empty
// one, falls to column 2, the English text.
std::size_t LangIndex(std::string_view lang) {
    if (lang == "LANG_KR")
        return 0;
    if (lang == "LANG_JP")
        return 1;
    if (lang == "LANG_CN")
        return 3;
    if (lang == "LANG_CNT")
        return 4;
    return 2;
}

} // namespace

std::string MonitorMessage(std::string_view lang, MonitorText text, std::string_view a1,
                           std::string_view a2) {
    std::string_view pattern;
    // The loop does not stop at a match, so if two rows shared an id the later one would win. With
    // no matching row, the pattern stays empty and so does the result.
    for (const auto& entry : kTexts) {
        if (entry.id == text)
            pattern = entry.texts[LangIndex(lang)];
    }
    std::string out;
    // Only %1 and %2 are placeholders; any other % (a lone one at the end, or %3) is copied
    // unchanged. Example: "Port %1 is in use by %2" with a1 "80" and a2 "nginx (pid 812)" gives
    // "Port 80 is in use by nginx (pid 812)".
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() &&
            (pattern[i + 1] == '1' || pattern[i + 1] == '2')) {
            // The argument is appended without being scanned, so a % inside an argument is never
            // replaced.
            out += pattern[i + 1] == '1' ? a1 : a2;
            // Skips the digit so it is not copied after the argument.
            ++i;
        } else {
            // Copies byte by byte. In UTF-8 the bytes of '%', '1' and '2' cannot be part of a
            // multibyte character, so the non-English texts pass through whole.
            out += pattern[i];
        }
    }
    return out;
}

} // namespace hvx
