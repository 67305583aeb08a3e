// liblxAPI against a broken or hostile instrument: every kind of exchange meets a table of malformed
// answers and a seeded random run of faults; each answers one of its own codes, stays within its
// buffers, ends, and leaves the instrument usable for the next exchange.
#include <QtTest>

#include "LxOperations.h"
#include "LxTestSupport.h"

#include <random>

using namespace lxtest;

namespace {

// One row is passed unchanged to LXSim_SetFault. What value means depends on the kind: an error
// code for a failing read, for instance, or a number of reports for extra ones.
struct Fault {
    const char* name;
    int kind;
    int k;
    int value;
};

const Fault kFaults[] = {
    {"first command read times out", LXSIM_FAULT_READ_CMD_REPORT, 1, DICOM_ERR_TIMEOUT},
    {"second command read fails", LXSIM_FAULT_READ_CMD_REPORT, 2, DICOM_ERR_IO},
    {"third command read fails", LXSIM_FAULT_READ_CMD_REPORT, 3, DICOM_ERR_REPORT_SIZE},
    {"first write fails", LXSIM_FAULT_WRITE_REPORT, 1, DICOM_ERR_IO},
    {"second write times out", LXSIM_FAULT_WRITE_REPORT, 2, DICOM_ERR_TIMEOUT},
    {"data read fails", LXSIM_FAULT_READ_DATA_REPORT, 1, DICOM_ERR_TIMEOUT},
    {"fifth data read fails", LXSIM_FAULT_READ_DATA_REPORT, 5, DICOM_ERR_IO},
    {"return code 0", LXSIM_FAULT_RETURN_CODE, 1, 0},
    {"return code 5", LXSIM_FAULT_RETURN_CODE, 1, 5},
    {"return code 255", LXSIM_FAULT_RETURN_CODE, 1, 255},
    {"return code 2 later", LXSIM_FAULT_RETURN_CODE, 2, 2},
    {"later reports fail", LXSIM_FAULT_LATER_RETURN_CODE, 1, 3},
    {"type 0", LXSIM_FAULT_ANSWER_TYPE, 1, 0},
    {"type 5", LXSIM_FAULT_ANSWER_TYPE, 1, 5},
    {"type 255", LXSIM_FAULT_ANSWER_TYPE, 1, 255},
    {"leading type 3", LXSIM_FAULT_ANSWER_TYPE, 1, 3},
    {"leading type 3 later", LXSIM_FAULT_ANSWER_TYPE, 2, 3},
    {"one extra report", LXSIM_FAULT_EXTRA_REPORTS, 1, 1},
    {"extra reports beyond any ceiling", LXSIM_FAULT_EXTRA_REPORTS, 1, 600},
    {"empty block", LXSIM_FAULT_SHORT_BLOCK, 1, 0},
    {"block of 59", LXSIM_FAULT_SHORT_BLOCK, 1, 59},
    {"block of 61", LXSIM_FAULT_SHORT_BLOCK, 1, 61},
    {"endless command answer", LXSIM_FAULT_ENDLESS, 1, 0},
    {"endless data answer", LXSIM_FAULT_ENDLESS, 1, 1},
    {"endless second answer", LXSIM_FAULT_ENDLESS, 2, 0},
    {"lamp state 200", LXSIM_FAULT_ANSWER_BYTE, 1, 1 << 8 | 200},
    {"counts at 20000", LXSIM_FAULT_COUNT_20000, 0, 1},
};

// The faults must go first, or the check would meet the fault instead of the recovery. Comparing
// the minor version makes sure that the answer belongs to this request and is not a leftover of
// the broken exchange.
void ExpectUsableAfterwards(cITervanSDK& device)
{
    LXSim_ClearFaults();
    tVERSION v = {};
    QCOMPARE(device.GetVersion(&v), 0);
    QCOMPARE(v.record[0].minor, 12u);
}

} // namespace

class TestLxapiRobustness : public QObject {
    Q_OBJECT

private slots:
    // Runs after each row even when a check has failed and left the test early, so an unused fault
    // cannot reach the next row.
    void cleanup() { LXSim_ClearFaults(); }

    void malformedAnswers_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<int>("fault");
        const auto& ops = Operations();
        // Every operation meets every fault, so a new entry in either table is covered without a
        // change here.
        for (int o = 0; o < int(ops.size()); ++o)
            for (int f = 0; f < int(sizeof(kFaults) / sizeof(kFaults[0])); ++f)
                QTest::addRow("%s: %s", ops[size_t(o)].name, kFaults[f].name) << o << f;
    }

    void malformedAnswers()
    {
        QFETCH(int, operation);
        QFETCH(int, fault);
        auto dev = OpenSimulated();
        const lxtest::Operation& op = Operations()[size_t(operation)];
        const Fault& f = kFaults[fault];
        // Set only after the device is open; otherwise the exchanges of opening could use up the
        // fault.
        LXSim_SetFault(f.kind, f.k, f.value);
        const int result = op.run(*dev);
        // Success is allowed because an operation may never reach the exchange that carries the
        // fault. Any other answer has to be among the codes listed for that operation.
        QVERIFY2(result == 0 || op.codes.count(result), qPrintable(QString("answered %1").arg(result)));
        ExpectUsableAfterwards(*dev);
    }

    void hostileAnswerReports_data()
    {
        QTest::addColumn<int>("operation");
        const auto& ops = Operations();
        for (int o = 0; o < int(ops.size()); ++o) QTest::addRow("%s", ops[size_t(o)].name) << o;
    }

    // Answers made of reports with arbitrary bytes, on both pipes, from a fixed seed.
    void hostileAnswerReports()
    {
        QFETCH(int, operation);
        auto dev = OpenSimulated();
        const lxtest::Operation& op = Operations()[size_t(operation)];
        // The seed depends on the operation's index alone, so a failing row repeats when run by
        // itself. Inserting an operation shifts the seeds of those after it.
        std::mt19937 random(610u + unsigned(operation));
        for (int round = 0; round < 200; ++round) {
            // Between 0 and 11 reports; 0 gives an empty script.
            const int count = int(random() % 12);
            std::vector<uint8_t> reports(size_t(count) * 64);
            for (auto& b : reports) b = uint8_t(random());
            // Types mostly plausible, so that answers get past the first report.
            for (int r = 0; r < count; ++r) {
                reports[size_t(r) * 64 + 1] = uint8_t(random() % 6);
                if (random() % 2) reports[size_t(r) * 64] = 1;
            }
            // Two scripts in three go to the command pipe, the rest to the data pipe. The same
            // device serves all 200 rounds, so damage left by one answer shows in a later one.
            LXSim_ScriptAnswer(random() % 3 ? LXSIM_PIPE_CMD_IN : LXSIM_PIPE_DATA_IN, reports.data(), count);
            const int result = op.run(*dev);
            QVERIFY2(result == 0 || op.codes.count(result), qPrintable(QString("round %1 answered %2").arg(round).arg(result)));
        }
        ExpectUsableAfterwards(*dev);
    }

    void seededRandomFaults()
    {
        auto dev = OpenSimulated();
        std::mt19937 random(20261217u);
        const auto& ops = Operations();
        const int kinds[] = {LXSIM_FAULT_WRITE_REPORT, LXSIM_FAULT_READ_CMD_REPORT, LXSIM_FAULT_READ_DATA_REPORT,
                             LXSIM_FAULT_RETURN_CODE, LXSIM_FAULT_ANSWER_TYPE, LXSIM_FAULT_EXTRA_REPORTS,
                             LXSIM_FAULT_SHORT_BLOCK, LXSIM_FAULT_ENDLESS, LXSIM_FAULT_LATER_RETURN_CODE,
                             LXSIM_FAULT_ANSWER_BYTE};
        for (int round = 0; round < 400; ++round) {
            const int faults = int(random() % 3) + 1;
            for (int i = 0; i < faults; ++i) {
                const int kind = kinds[random() % (sizeof(kinds) / sizeof(kinds[0]))];
                int value = int(random() % 256);
                // This fault packs two numbers: the position of the byte, 0 to 59, above the low
                // eight bits, and its new value within them.
                if (kind == LXSIM_FAULT_ANSWER_BYTE) value |= int(random() % 60) << 8;
                // Only 0, the command answer, and 1, the data answer, have a meaning for this
                // kind.
                if (kind == LXSIM_FAULT_ENDLESS) value &= 1;
                // Relies on the write and the two read faults having the lowest numbers among the
                // kinds. Their value is an error code, drawn from 1 to 9 so that it is never 0.
                if (kind <= LXSIM_FAULT_READ_DATA_REPORT) value = 1 + int(random() % 9);
                LXSim_SetFault(kind, 1 + int(random() % 4), value);
            }
            const lxtest::Operation& op = ops[random() % ops.size()];
            const int result = op.run(*dev);
            QVERIFY2(result == 0 || op.codes.count(result),
                     qPrintable(QString("round %1, %2 answered %3").arg(round).arg(op.name).arg(result)));
            // Faults that did not strike are removed, or they would pile up over the 400 rounds
            // and blur which of them caused a failure.
            LXSim_ClearFaults();
        }
        ExpectUsableAfterwards(*dev);
    }
};

QTEST_GUILESS_MAIN(TestLxapiRobustness)
#include "tst_lxapi_robustness.moc"
