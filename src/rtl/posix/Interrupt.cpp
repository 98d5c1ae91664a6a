#include "rtl/Interrupt.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <ctime>
#include <thread>

namespace rtl {

// The signals are blocked in every thread and taken by one that waits for them, so that the
// clean-up runs as ordinary code, not in a signal handler.
struct TInterruptGuard::TState {
  std::function<void()> OnInterrupt;
  sigset_t Signals{}, Before{};
  std::atomic<bool> Stop{false};
  std::thread Watcher;

  void Watch() {
    const timespec wait{0, 50 * 1000 * 1000};
    while (!Stop) {
      siginfo_t info{};
      const int signal = sigtimedwait(&Signals, &info, &wait);
      if (signal <= 0) continue;
      // Sent by this process itself: the guard's end wakes it.
      if (Stop && (info.si_code == SI_USER || info.si_code == SI_TKILL) && info.si_pid == getpid()) return;
      OnInterrupt();
      // Ends the process by the same signal, so that its caller sees how it ended.
      struct sigaction plain {};
      plain.sa_handler = SIG_DFL;
      sigaction(signal, &plain, nullptr);
      sigset_t one;
      sigemptyset(&one);
      sigaddset(&one, signal);
      pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
      raise(signal);
    }
  }
};

TInterruptGuard::TInterruptGuard(std::function<void()> OnInterrupt) : FState(std::make_unique<TState>()) {
  FState->OnInterrupt = std::move(OnInterrupt);
  sigemptyset(&FState->Signals);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&FState->Signals, s);
  pthread_sigmask(SIG_BLOCK, &FState->Signals, &FState->Before);
  FState->Watcher = std::thread([state = FState.get()] { state->Watch(); });
}

// A signal that comes after this finds the mask as it was before: it ends the process as usual.
TInterruptGuard::~TInterruptGuard() {
  FState->Stop = true;
  // Now, not at the end of its wait: every run would end that much later.
  pthread_kill(FState->Watcher.native_handle(), SIGHUP);
  FState->Watcher.join();
  pthread_sigmask(SIG_SETMASK, &FState->Before, nullptr);
}

}  // namespace rtl
