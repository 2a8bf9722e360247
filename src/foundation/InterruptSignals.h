#pragma once
// SIGINT, SIGTERM and SIGHUP as a request to stop: while caught, the first of them is remembered
// instead of ending the process, so a long job (a movie export) can finish what it has and say
// so. A second signal ends the process as usual, after removing the file being written, if one
// was named. SIGPIPE is ignored meanwhile: a dropped ssh session closes the pipes of the
// progress lines before its SIGHUP arrives.
class InterruptSignals {
public:
    // Catches the signals until release(); clears what was caught before.
    static void catchSignals();
    // Restores the previous handlers.
    static void release();
    // The signal caught (SIGINT, SIGTERM or SIGHUP), or 0.
    static int caught();
    // The file that a second signal removes before the process ends (a movie not yet whole);
    // nullptr for none. Paths longer than 4 KB are not recorded.
    static void setFileRemovedIfKilled(const char* path);

    // Names a file for the second signal for as long as it lives.
    class FileRemovedIfKilled {
    public:
        explicit FileRemovedIfKilled(const char* path) { setFileRemovedIfKilled(path); }
        ~FileRemovedIfKilled() { setFileRemovedIfKilled(nullptr); }
        FileRemovedIfKilled(const FileRemovedIfKilled&) = delete;
        FileRemovedIfKilled& operator=(const FileRemovedIfKilled&) = delete;
    };
};
