#pragma once

#include "core/lang/LoadLangString.h" // kStringCaption

// The monitor's one vocabulary of user actions and the ids of what its window shows.
// Buttons, the tray menu (139), the context menu (190), the banner, the notifiers and a
// second start all send these command ids to CMonitorController::OnCommand.
namespace hvx {

// Commands (WM_COMMAND ids of the status window).
inline constexpr int kCommandApacheStartStop = 2;
inline constexpr int kCommandApacheRestart = 3;
inline constexpr int kCommandSettings = 4; // button "환경설정": the settings sheet
inline constexpr int kCommandMysqlStartStop = 5;
inline constexpr int kCommandMysqlRestart = 6;
inline constexpr int kCommandHide = 7;            // button "숨기기": HideToTray
inline constexpr int kCommandUpdateHalvexnet = 8; // HALVEXNET "업데이트"
inline constexpr int kCommandUpdateDnip = 9;      // DNIP "업데이트"
inline constexpr int kCommandShowMonitor = 130;   // default item of the tray menu
inline constexpr int kCommandServerSettings = 132;
inline constexpr int kCommandAbout = 133; // the maker's home page (Chinese site for CN/CNT)
inline constexpr int kCommandExit = 134;
inline constexpr int kCommandAdminPage = 140;      // http://127.0.0.1:<port>/halvex/
inline constexpr int kCommandMakerBoard = 142;     // maker's "/board.php?ct=12&bid=100"
inline constexpr int kCommandMysqlConsole = 144;   // the mysql client in a terminal
inline constexpr int kCommandPhpMyAdmin = 145;     // http://127.0.0.1:<port>/myadmin/
inline constexpr int kCommandHomePage = 169;       // http://127.0.0.1:<port>/
inline constexpr int kCommandChangeLog = 170;      // CHANGE.txt / CHANGE_CN.txt
inline constexpr int kCommandMakerPhp = 182;       // maker's "/php.php?ct=5"
inline constexpr int kCommandMakerTutorials = 183; // maker's "/tutorials.php?ct=15"
inline constexpr int kCommandPhpResourceSite = 184;
inline constexpr int kCommandMakerDownloads = 185; // maker's "/pds.php?ct=16"
inline constexpr int kCommandMakerNews = 187;      // maker's "/?ct=20"
inline constexpr int kCommandPhpExtensions = 189;  // the PHP extension dialog
inline constexpr int kCommandMakerHome = 192;      // maker's "/"
inline constexpr int kCommandMakerHomeToo = 193;   // maker's "/"
inline constexpr int kCommandLangKorean = 199;
inline constexpr int kCommandLangJapanese = 200;
inline constexpr int kCommandLangEnglish = 201;
inline constexpr int kCommandLangChinese = 202;
inline constexpr int kCommandLangChineseTraditional = 206;
inline constexpr int kCommandServices = 204;           // the service view of the two user units
inline constexpr int kCommandServerLogs = 205;         // the servers' own log files
inline constexpr int kCommandBanner = 1008;            // banner click: maker's "/"
inline constexpr int kCommandApacheServiceMode = 1043; // check box
inline constexpr int kCommandMysqlServiceMode = 1044;  // check box

// Controls of dialog 102 that are not commands.
inline constexpr int kDialogMonitor = 102;
inline constexpr int kControlApacheState = 1001;
inline constexpr int kControlMysqlState = 1002;
inline constexpr int kControlHalvexnetStatus = 1003;
inline constexpr int kControlApacheGroup = 1004;
inline constexpr int kControlMysqlGroup = 1005;
inline constexpr int kControlDdnsGroup = 1006;
inline constexpr int kControlVersionLabel = 1007;
inline constexpr int kControlBanner = 1008;
inline constexpr int kControlDnipStatus = 1009;

// Menu resources.
inline constexpr int kMenuTray = 139; // also the tray icon's id
inline constexpr int kMenuContext = 190;

// Timers of the status window.
inline constexpr int kTimerStartup = 10;         // once, 3 s after start
inline constexpr int kTimerRefresh = 20;         // every second
inline constexpr int kTimerDdns = 30;            // every DDNS_AUTO_TIME minutes
inline constexpr int kTimerVersionCheck = 20000; // once, 20 s after start
inline constexpr int kTimerFirstPoll = 11;       // once, on the first turn of the event loop
inline constexpr int kTimerTrayRetry = 40;       // tries the tray icon again while none exists

inline constexpr unsigned kStartupDelayMs = 3000;
inline constexpr unsigned kRefreshIntervalMs = 1000;
inline constexpr unsigned kVersionCheckDelayMs = 20000;
inline constexpr unsigned kTrayRetryIntervalMs = 5000;
inline constexpr int kTrayRetries = 5;
inline constexpr unsigned kServiceStopWaitMs = 30000; // service-mode switch waits this long

// Strings of the language modules used by the status window and its tray.
inline constexpr unsigned kStringStarting = 107;        // "실행중..."
inline constexpr unsigned kStringStopping = 108;        // "중지중..."
inline constexpr unsigned kStringRunning = 109;         // "서버 실행됨"
inline constexpr unsigned kStringStopped = 110;         // "서버 중지됨"
inline constexpr unsigned kStringStart = 111;           // "서버 실행"
inline constexpr unsigned kStringStop = 112;            // "서버 중지"
inline constexpr unsigned kStringRestart = 113;         // "다시 실행"
inline constexpr unsigned kStringSettingsCaption = 115; // settings sheet caption
inline constexpr unsigned kStringTrayBalloon = 116;     // "Halvex 5 Monitor"
inline constexpr unsigned kStringUpdateFound = 140;
inline constexpr unsigned kStringConfigMissing = 139;
inline constexpr unsigned kStringHalvexnetService = 143;
inline constexpr unsigned kStringDnipService = 147;
inline constexpr unsigned kStringApachePortError = 148;
inline constexpr unsigned kStringApacheStartError = 149;
inline constexpr unsigned kStringMysqlStartError = 150;

// Pictures (files "<id>.png" of the bundle's icons).
inline constexpr int kIconProgram = 128;
inline constexpr int kBitmapBanner = 130;
inline constexpr int kBitmapNotifierSkin = 181;

// The picture beside a menu command, 0 for none (icons 176 home, 178 console, 132 info,
// 128 program, 179 board, 180 change log, 186 PHP).
int MenuIconForCommand(int command);

} // namespace hvx
