// GoogleTest's Notification (a start signal for its threads) with the Windows API: its own one
// needs std::mutex, which the win32 thread model of mingw-w64 lacks. Included before GoogleTest's
// headers, which then leave theirs out (GTEST_HAS_NOTIFICATION_).
#pragma once

#include <windows.h>

namespace testing::internal {

class Notification {
 public:
  Notification() : event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~Notification() { CloseHandle(event_); }
  Notification(const Notification&) = delete;
  Notification& operator=(const Notification&) = delete;
  void Notify() { SetEvent(event_); }
  void WaitForNotification() { WaitForSingleObject(event_, INFINITE); }

 private:
  HANDLE event_;
};

}  // namespace testing::internal
