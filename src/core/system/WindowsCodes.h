#pragma once

namespace hvx {

// Result codes that cross into the monitor window, with the values its messages expect.
namespace win {
inline constexpr unsigned kErrorFileNotFound = 2;
inline constexpr unsigned kErrorPathNotFound = 3;
inline constexpr unsigned kErrorAccessDenied = 5;
inline constexpr unsigned kErrorBadFormat = 11;
inline constexpr unsigned kErrorGenFailure = 31;
inline constexpr unsigned kErrorBadExeFormat = 193;
inline constexpr unsigned kErrorDirectory = 267;

// Service states as a service manager reports them.
inline constexpr unsigned kServiceStopped = 1;
inline constexpr unsigned kServiceStartPending = 2;
inline constexpr unsigned kServiceStopPending = 3;
inline constexpr unsigned kServiceRunning = 4;
inline constexpr unsigned kServiceContinuePending = 5;
inline constexpr unsigned kServicePausePending = 6;
inline constexpr unsigned kServicePaused = 7;

// Service start types ("Start" value): automatic, manual (installed, not enabled); 1
// stands for "not installed" as a missing value reads.
inline constexpr unsigned kStartMissing = 1;
inline constexpr unsigned kStartAutomatic = 2;
inline constexpr unsigned kStartManual = 3;
} // namespace win

} // namespace hvx
