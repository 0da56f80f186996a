#pragma once
// The device's readings as every host thread sees them. A reading is
// written whole by the thread that decoded a frame and read whole by any
// thread, each in one instruction (8 bytes at most: a double with SSE2 on
// 32-bit, a pointer), so no reader waits on anything and none sees half of
// one frame's value beside half of another's.
#include <atomic>

template <typename T>
class Reading {
 public:
  constexpr explicit Reading(T initial) : value_(initial) {}
  Reading(const Reading&) = delete;
  Reading& operator=(const Reading&) = delete;

  void Publish(T value) { value_.store(value, std::memory_order_release); }
  T Get() const { return value_.load(std::memory_order_acquire); }

 private:
  static_assert(std::atomic<T>::is_always_lock_free, "a reading must be read and written in one instruction");
  std::atomic<T> value_;
};
