// An in-memory byte link for AR8000: scripted receiver output, a record of what was written.
#pragma once

#include "AR8000.h"

#include <deque>
#include <string>
#include <vector>

struct ErrorReport {
    int code;
    std::string text;
    bool busy; // whether a transaction was open when the report was made
};

class FakeLink : public AR8000 {
public:
    explicit FakeLink(const char* lineEnd = "\r\n") : AR8000(lineEnd) {}

    // Each command written up to its line end releases the next reply into Input.
    std::deque<std::string> Replies;
    std::string Input;                 // bytes the receiver has sent and not yet read
    std::string Written;               // every byte accepted, line ends included
    std::vector<std::string> Commands; // every complete command, without its line end
    std::vector<ErrorReport> Errors;
    int AcceptBytes = -1; // bytes still accepted before every write is refused; -1: no limit
    int RefusedWrites = 0;
    int SilentReads = 0;

    char ReadChar() override {
        if (Input.empty()) {
            ++SilentReads;
            return 0;
        }
        char c = Input.front();
        Input.erase(0, 1);
        return c;
    }

    bool WriteChar(char c) override {
        if (AcceptBytes == 0) {
            ++RefusedWrites;
            return false;
        }
        if (AcceptBytes > 0) --AcceptBytes;
        Written += c;
        Pending += c;
        const std::string end = GetLineEnd();
        if (Pending.size() >= end.size() && Pending.ends_with(end)) {
            Commands.push_back(Pending.substr(0, Pending.size() - end.size()));
            Pending.clear();
            if (!Replies.empty()) {
                Input += Replies.front();
                Replies.pop_front();
            }
        }
        return true;
    }

    void ShowError(int code, const char* text) override {
        Errors.push_back({code, text ? text : "", IsBusy()});
    }

    // Brings the receiver into a known state through a status exchange, then forgets it.
    void Start(const std::string& status, const std::string& mute = "MC0") {
        const std::string end = GetLineEnd();
        Replies = {status + end, mute + end};
        Refresh();
        Forget();
    }

    void Forget() {
        Written.clear();
        Commands.clear();
        Errors.clear();
        SilentReads = 0;
    }

private:
    std::string Pending;
};
