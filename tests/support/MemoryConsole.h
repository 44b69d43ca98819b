#pragma once
// The console in memory: the same cells, a queue of scripted keys and a settable clock.
// End-to-end tests run the whole program on it and assert on screens.
#include <deque>
#include <string>
#include <vector>

#include "platform/Console.h"

namespace telvaran {

class MemoryConsole : public Console {
public:
    // Key texts as readKey returns them; pushKeys takes a plain string, one key per character.
    void pushKey(std::string key) { keys_.push_back(std::move(key)); }
    void pushKeys(std::string_view typed) {
        for (char ch : typed) keys_.emplace_back(1, ch);
    }
    size_t pendingKeys() const { return keys_.size(); }
    // Keys typed while the program works without waiting: only a poll (a read with no
    // wait) sees them, so scripted answers to waits are never taken by a poll.
    void pushPollKey(std::string key) { pollKeys_.push_back(std::move(key)); }

    void setDate(std::string date) { date_ = std::move(date); }
    void setTime(std::string time) { time_ = std::move(time); }
    int tones() const { return tones_; }
    // The whole screen as 25 lines of text (trailing blanks kept), for assertions.
    std::string screenText() const;

    std::optional<std::string> readKey(int timeoutMs) override;
    void errorTone() override { ++tones_; }
    std::string dateText() const override { return date_; }
    std::string timeText() const override { return time_; }
    void pause(int) override {}

    // A wait that finds the script empty is taken as a hang-up (SIGHUP), so a test whose
    // keys run out ends the program instead of hanging.
    bool scriptExhausted() const { return exhausted_; }
    int pendingSignal() const override { return exhausted_ ? 1 : interruptKey_; }
    // A Ctrl-C among the keys that only a poll sees (pushPollKey) is taken as SIGINT.
    void checkInterruptKey() override;

private:
    std::deque<std::string> keys_;
    std::deque<std::string> pollKeys_;
    std::string date_ = "12-22-2026";
    std::string time_ = "10:00:00";
    int tones_ = 0;
    bool exhausted_ = false;
    int interruptKey_ = 0;  // SIGINT once a typed Ctrl-C was found
};

}  // namespace telvaran
