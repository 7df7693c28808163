#pragma once
// Rows of a table test that this run cannot set up: a file or folder given to another account, or
// to a group other users share, which only the superuser can arrange; an access list where the
// file system keeps none. Each such row is noted with its reason and the test is reported skipped
// once the other rows have run, so that a run as an ordinary user never passes for one that tried
// every row. A row that failed still fails the test.
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

namespace testsupport {

class SkippedRows {
public:
    // Notes `row` as passed over for `why`; true, for `if (skipped.skip(...)) continue;`.
    bool skip(const std::string& row, const std::string& why) {
        text_ += (text_.empty() ? "" : "; ") + ("\"" + row + "\": " + why);
        return true;
    }
    // Whether `row`, which needs another account, cannot run here (the run is not the superuser's);
    // it is then noted as passed over.
    bool lacksAnotherAccount(const std::string& row) {
        return ::geteuid() != 0 && skip(row, "needs another account, which only the superuser can give a file to");
    }
    // At the end of the test: skipped, with each row passed over and why, when there is one.
    void report() const {
        if (!text_.empty()) GTEST_SKIP() << "rows passed over, the others ran: " << text_;
    }

private:
    std::string text_;
};

}  // namespace testsupport
