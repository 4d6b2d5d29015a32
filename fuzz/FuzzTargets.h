// The fuzz targets: one per reader of outside data. A target hands one input
// to its reader through the entry point the program itself uses and checks
// what must hold for every input (no crash, a refusal rather than a
// half-read record, what was read can be written again); a broken promise
// stops the process through `require`, which is a finding.
//
// The same functions back the libFuzzer programs that fuzz/run.sh builds
// with clang and the regression test of the ordinary build, which feeds
// every file of fuzz/regressions/<target>/ and every seed to them.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace fuzz {

struct Target {
    const char* name;
    // Reads one input.
    void (*run)(const QByteArray& input);
    // A few small valid inputs made by our own writers: the seed corpus.
    QList<QByteArray> (*seeds)();
};

// Every target, in a fixed order.
const QList<Target>& targets();
const Target* findTarget(const QString& name);

// Stops the process with `what` when `condition` does not hold.
void require(bool condition, const char* what);

// A folder of this process for targets that read files (created on first
// use, removed at exit). Targets empty what they put there after each input.
QString scratchFolder();

} // namespace fuzz
