#pragma once

#include "platform/time/date_time.hpp"

namespace tamberlo {

// Where code reads the current time; tests fix or move it.
class Clock {
 public:
  virtual ~Clock() = default;
  // Local time now.
  virtual DateTime now() const = 0;
};

class SystemClock : public Clock {
 public:
  DateTime now() const override { return DateTime::systemNow(); }
};

class FixedClock : public Clock {
 public:
  explicit FixedClock(DateTime at) : at_(at.toLocal()) {}
  DateTime now() const override { return at_; }
  void set(DateTime at) { at_ = at.toLocal(); }
  void advance(std::chrono::microseconds d) { at_ = at_.add(d); }

 private:
  DateTime at_;
};

}  // namespace tamberlo
