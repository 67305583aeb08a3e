// The printer upload against a real HTTP listener on 127.0.0.1: the request
// byte for byte, the printer's sentences, Basic and Digest challenges,
// refusal, garbage, hanging, endless and redirecting peers.

#include <QElapsedTimer>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "CMeasureDataPrinterSave.h"
#include "PrinterPeer.h"

namespace {

// Used three ways in upload(): handed to Start(), rebuilt into the credentials the peer expects,
// and searched for in the reported message, where it must not turn up.
const QByteArray PASSWORD = "pw-7!";
// The realm and the nonce go into the Digest challenge and again into DigestAnswerFits(). The
// digest is computed over both, so the two places must use the same values.
const QByteArray REALM = "printer";
const QByteArray NONCE = "f1e2d3c4b5";
// Holds the sentence that counts as a written file, wrapped in markup to show that it is found
// inside a page. At 55 bytes it is also far shorter than the 400 bytes HalfPage announces.
const QByteArray SUCCESS = "<html>SUCCESS. Data were written to the machine.</html>";

// The values travel through the data table as int and are cast back for the switch in upload(). A
// new scenario needs a row in upload_data() and a case in that switch.
enum Scenario {
    Sentence,          // one page, the body given
    BasicThenPage,     // 401 Basic, then the page
    DigestThenPage,    // 401 Digest, then the page
    BothThenPage,      // 401 offering Basic and Digest, then the page
    ChallengeForever,  // 401 Basic on every request
    Garbage,           // bytes that are no HTTP answer
    Closed,            // the connection closed without a byte
    HalfHeader,        // the connection closed within the answer's header
    HalfPage,          // the connection closed before the page's announced end
    Hang,              // never answers
    Endless,           // a page that never ends
    ServerError,       // 500
    Refused            // nobody listens on the port
};

// Ends in its own line break, so that it can be put before DigestChallenge() to give two separate
// header lines.
QByteArray BasicChallenge() { return "WWW-Authenticate: Basic realm=\"" + REALM + "\"\r\n"; }
QByteArray DigestChallenge()
{
    // With qop="auth" the client must add a counter and a nonce of its own to its answer, so the
    // answer cannot be compared with a fixed string. DigestAnswerFits() judges it from the request
    // instead.
    return "WWW-Authenticate: Digest realm=\"" + REALM + "\", nonce=\"" + NONCE + "\", qop=\"auth\", algorithm=MD5\r\n";
}

} // namespace

// The tests share only the temporary directory. Each one that uses the network builds its own peer
// and uploader, so recorded requests, connections and signal counts start from nothing for every
// row.
class TestPrinterUpload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void getUrl_data();
    void getUrl();
    void upload_data();
    void upload();
    void offeredSchemes_data();
    void offeredSchemes();
    void requestIsExact_data();
    void requestIsExact();
    void redirectIsNotFollowed_data();
    void redirectIsNotFollowed();
    void missingFileStartsNothing();

private:
    QString WriteFile(const QString& name, const QByteArray& content);
    // Removed with everything in it when the test object goes, so the paths from WriteFile() stay
    // valid through all the tests.
    QTemporaryDir m_dir;
};

void TestPrinterUpload::initTestCase()
{
    // A failure here makes Qt Test skip the remaining tests, which could not write their files.
    QVERIFY(m_dir.isValid());
}

// Gives the path of the new file, or a null string if it could not be opened or written whole. The
// QFile is closed on return, so the content is on disk before an uploader opens it. An existing
// file is replaced, which lets the rows of upload() reuse one name.
QString TestPrinterUpload::WriteFile(const QString& name, const QByteArray& content)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    return path;
}

void TestPrinterUpload::getUrl_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("port");
    // An empty URL stands for a refused address or port.
    QTest::addColumn<QString>("url");
    const QString path = QStringLiteral("/goform/ColorMeasuring_en.html");
    QTest::newRow("printer port") << "10.0.0.5" << "30091" << "http://10.0.0.5:30091" + path;
    QTest::newRow("port 80 is the default") << "10.0.0.5" << "80" << "http://10.0.0.5" + path;
    QTest::newRow("any other valid port") << "192.168.1.20" << "8080" << "http://192.168.1.20:8080" + path;
    QTest::newRow("highest port") << "192.168.1.20" << "65535" << "http://192.168.1.20:65535" + path;
    QTest::newRow("zero-led groups are decimal") << "010.000.000.009" << "80" << "http://10.0.0.9" + path;
    QTest::newRow("empty port refused") << "10.0.0.5" << "" << QString();
    QTest::newRow("spaces refused") << "10.0.0.5" << "     " << QString();
    // QString's number conversion skips white space around the digits, so a range check on the
    // converted value alone would let this one pass.
    QTest::newRow("space before refused") << "10.0.0.5" << " 30091" << QString();
    QTest::newRow("port 0 refused") << "10.0.0.5" << "0" << QString();
    // One above the largest 16-bit value; cut to 16 bits it would turn into 0.
    QTest::newRow("port over 65535 refused") << "10.0.0.5" << "65536" << QString();
    QTest::newRow("address with empty groups refused") << "10..." << "80" << QString();
    QTest::newRow("address part over 255 refused") << "10.0.0.256" << "80" << QString();
    QTest::newRow("host name refused") << "evil.example@10.0.0.1" << "80" << QString();
}

void TestPrinterUpload::getUrl()
{
    QFETCH(QString, address);
    QFETCH(QString, port);
    QFETCH(QString, url);
    CMeasureDataPrinterSave uploader;
    QCOMPARE(uploader.GetUrl(address, port), url);
}

void TestPrinterUpload::upload_data()
{
    QTest::addColumn<int>("scenario");
    QTest::addColumn<QByteArray>("page");
    // This column and the next two are the three arguments of Finished, in that order.
    QTest::addColumn<int>("replyCode"); // -1: any transport error
    // 0 for success, 1 to 4 for the printer's failure sentences, 5 for a page without a known
    // sentence, 9 for a refused login. It stays 0 when the transport fails in another way, so
    // success needs both codes to be 0.
    QTest::addColumn<int>("responseCode");
    // Left empty where the text is not compared.
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("requests"); // negative: at most that many
    QTest::addColumn<bool>("inClear");  // the password went out for Basic authentication

    QTest::newRow("success") << int(Sentence) << SUCCESS << 0 << 0 << QString() << 1 << false;
    QTest::newRow("not written") << int(Sentence) << QByteArray("FAILURE. Data were't written to the machine.") << 0 << 1
                                 << "Failed to write data." << 1 << false;
    QTest::newRow("too large") << int(Sentence) << QByteArray("x Data size is too large. y") << 0 << 2
                               << "Data size is too large." << 1 << false;
    QTest::newRow("characters") << int(Sentence) << QByteArray("Characters can't be inserted.") << 0 << 3
                                << "Cannot insert characters." << 1 << false;
    QTest::newRow("limit") << int(Sentence) << QByteArray("Registration data limit exceeds") << 0 << 4
                           << "Exceeded the limit of registration data." << 1 << false;
    QTest::newRow("no sentence") << int(Sentence) << QByteArray("<html>Welcome</html>") << 0 << 5 << "Access Error" << 1 << false;
    QTest::newRow("empty page") << int(Sentence) << QByteArray() << 0 << 5 << "Access Error" << 1 << false;
    // The failure sentence stands first on this page and would give 2 alone, yet the result is 0:
    // the success sentence decides wherever it stands.
    QTest::newRow("success before failure wins") << int(Sentence)
        << QByteArray("Data size is too large. SUCCESS. Data were written to the machine.") << 0 << 0 << QString() << 1 << false;
    // The length 3 keeps the NUL in the array, since a plain literal would end before it. The
    // success sentence after it is on the wire but must not be found, so the result is 5.
    QTest::newRow("NUL hides the sentence") << int(Sentence) << QByteArray("ok\0", 3) + SUCCESS << 0 << 5
                                            << "Access Error" << 1 << false;
    QTest::newRow("sentence with other case") << int(Sentence) << QByteArray("success. data were written to the machine.")
                                              << 0 << 5 << "Access Error" << 1 << false;
    // A printer that asks for a password gets the file once more without
    // one: its first challenge is read before it is answered.
    QTest::newRow("basic challenge") << int(BasicThenPage) << SUCCESS << 0 << 0 << QString() << 3 << true;
    QTest::newRow("digest challenge") << int(DigestThenPage) << SUCCESS << 0 << 0 << QString() << 3 << false;
    // The password does not go out readable although Basic is on offer too: Digest has to be
    // preferred.
    QTest::newRow("both offered") << int(BothThenPage) << SUCCESS << 0 << 0 << QString() << 3 << false;
    // Two requests go without credentials and one with the password. When that one is refused as
    // well the upload ends, and the password still counts as sent in clear.
    QTest::newRow("challenge for ever") << int(ChallengeForever) << SUCCESS << int(QNetworkReply::AuthenticationRequiredError)
                                        << 9 << "Authenticator Error" << 3 << true; // Qt never resends a refused password
    QTest::newRow("server error") << int(ServerError) << QByteArray("oops") << int(QNetworkReply::InternalServerError) << 0
                                  << QString() << 1 << false;
    // An answer that cannot be read: reported in the program's own words,
    // the file posted once (Qt would post it again on its own).
    const QString unreadable = QStringLiteral("Failed to save measurement data to printer. "
                                              "The printer's answer could not be read.");
    // The peer misbehaves in four ways here and in the next three rows; the kind of error may
    // differ, but the user's message and the single request may not.
    QTest::newRow("garbage") << int(Garbage) << QByteArray() << -1 << 0 << unreadable << 1 << false;
    QTest::newRow("closed without answer") << int(Closed) << QByteArray() << -1 << 0 << unreadable << 1 << false;
    QTest::newRow("closed within the header") << int(HalfHeader) << QByteArray() << -1 << 0 << unreadable << 1 << false;
    QTest::newRow("closed within the page") << int(HalfPage) << QByteArray() << -1 << 0 << unreadable << 1 << false;
    QTest::newRow("hang") << int(Hang) << QByteArray() << int(QNetworkReply::TimeoutError) << 0
                          << "The printer did not answer in time." << 1 << false;
    QTest::newRow("endless") << int(Endless) << QByteArray() << int(QNetworkReply::ProtocolFailure) << 0
                             << "The printer's answer is too long." << 1 << false;
    // The peer is never contacted in this row, hence no requests at all.
    QTest::newRow("refused") << int(Refused) << QByteArray() << int(QNetworkReply::ConnectionRefusedError) << 0 << QString()
                             << 0 << false;
}

// Runs one upload per row. The handler plays the printer and notes whether credentials were right,
// the uploader reports through its signals, and the checks afterwards compare the report with what
// the peer recorded.
void TestPrinterUpload::upload()
{
    QFETCH(int, scenario);
    QFETCH(QByteArray, page);
    QFETCH(int, replyCode);
    QFETCH(int, responseCode);
    QFETCH(QString, message);
    QFETCH(int, requests);
    QFETCH(bool, inClear);

    PrinterPeer peer;
    QString port = peer.PortText();
    // Listening on port 0 makes the system pick a free port. The probe closes at the end of this
    // block, so the number is left with no listener behind it.
    if (scenario == Refused) {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        port = QString::number(probe.serverPort());
    }
    // Collected in the handler and checked after the upload, because QVERIFY leaves its function
    // with a plain return and so cannot stand in a lambda that must return a PeerAnswer.
    QList<bool> answerFits;
    peer.handler = [&](const PeerRequest& request, int) -> PeerAnswer {
        // The challenge scenarios go by this header and not by a request count, so a repeated post
        // without credentials simply gets the challenge again.
        const bool asked = !request.Header("Authorization").isEmpty();
        switch (Scenario(scenario)) {
        case Sentence:
            return PeerAnswer::Page(200, page);
        case BasicThenPage:
            if (!asked)
                return PeerAnswer::Page(401, "no", BasicChallenge());
            // Basic sends the user name and password as one Base64 text. The user name "admin" is
            // the uploader's own, as Start() is given only a password.
            answerFits << (request.Header("Authorization") == "Basic " + QByteArray("admin:" + PASSWORD).toBase64());
            return PeerAnswer::Page(200, page);
        case DigestThenPage:
        case BothThenPage:
            if (!asked)
                return PeerAnswer::Page(401, "no", scenario == BothThenPage ? BasicChallenge() + DigestChallenge()
                                                                         : DigestChallenge());
            answerFits << DigestAnswerFits(request, "admin", PASSWORD, REALM, NONCE);
            return PeerAnswer::Page(200, page);
        case ChallengeForever:
            return PeerAnswer::Page(401, "no", BasicChallenge());
        case Garbage:
            return PeerAnswer::Raw("\x01\x02 no http here\r\n\r\n");
        case Closed:
            return PeerAnswer::Raw(QByteArray());
        case HalfHeader:
            return PeerAnswer::Raw("HTTP/1.1 200 OK\r\nContent-Ty");
        case HalfPage:
            // The success sentence arrives complete, but only 55 of the 400 announced bytes do.
            // The row expects an unreadable answer, so a cut page must not count as success.
            return PeerAnswer::Raw("HTTP/1.1 200 OK\r\nContent-Length: 400\r\n\r\n" + SUCCESS);
        case Hang:
            return PeerAnswer::Nothing();
        case Endless:
            return PeerAnswer::Flood();
        case ServerError:
            return PeerAnswer::Page(500, page);
        case Refused:
            break;
        }
        // Reached only for Refused, whose port is not the peer's; the lambda still has to return
        // something on that path.
        return PeerAnswer::Nothing();
    };

    const QString path = WriteFile(QStringLiteral("A12.txt"), "ORIGINATOR\t\"QELVARIN, INC.\"\n");
    CMeasureDataPrinterSave uploader;
    // Short limits where they are what the row is about; elsewhere limits a
    // loaded machine does not reach.
    const bool timed = scenario == Hang;
    // The wait of 180000 ms below is longer than the limits, so a stuck upload should end by the
    // uploader's own doing. The endless page gets the long limits and must still end within 60000
    // ms: its length, measured against 4096, has to stop it. HalfPage's 400 bytes stay below that.
    uploader.SetLimits(timed ? 800 : 60000, timed ? 2500 : 120000, 4096);
    // Both spies are attached before Start(), so that a signal sent during the call is counted
    // too.
    QSignalSpy finished(&uploader, &CMeasureDataPrinterSave::Finished);
    QSignalSpy sentInClear(&uploader, &CMeasureDataPrinterSave::PasswordSentInClear);
    QElapsedTimer clock;
    clock.start();
    // True even when nobody listens on the port: a failed connection is reported later by
    // Finished, not by this return value.
    QVERIFY(uploader.Start(QStringLiteral("127.0.0.1"), port, QString::fromLatin1(PASSWORD), path));
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 180000);
    // A hanging or endless printer is given up on its limit, not left running.
    if (timed || scenario == Endless)
        QVERIFY(clock.elapsed() < 60000);
    QCOMPARE(finished.count(), 1);
    // 0 is QNetworkReply's NoError, so a row with -1 accepts every real error but not a success.
    if (replyCode < 0)
        QVERIFY(finished.first().at(0).toInt() > 0);
    else
        QCOMPARE(finished.first().at(0).toInt(), replyCode);
    QCOMPARE(finished.first().at(1).toInt(), responseCode);
    if (!message.isEmpty())
        QCOMPARE(finished.first().at(2).toString(), message);
    // Checked for every row, also those whose message is not compared above, where the text could
    // come from elsewhere than the program's own wording.
    QVERIFY(!finished.first().at(2).toString().contains(QString::fromLatin1(PASSWORD)));
    if (requests < 0)
        QVERIFY(peer.requests.size() >= 1 && peer.requests.size() <= -requests);
    else
        QCOMPARE(peer.requests.size(), requests);
    // One request is one connection: nothing was begun again, not even a
    // request that never got its file.
    if (requests == 1)
        QCOMPARE(peer.connections, 1);
    // Never sent unasked: the first request carries no credentials.
    if (!peer.requests.isEmpty())
        QVERIFY(peer.requests.first().Header("Authorization").isEmpty());
    // Passes on an empty list as well, so the challenge scenarios check below that an answer was
    // really given.
    for (bool fits : answerFits)
        QVERIFY(fits);
    if (scenario == DigestThenPage || scenario == BothThenPage) {
        // Exactly one request carried credentials, so the other two of the three were sent
        // without.
        QCOMPARE(answerFits.size(), 1);
        QVERIFY(peer.requests.last().Header("Authorization").startsWith("Digest "));
    }
    // Told once when the password went out readable, never for Digest.
    QCOMPARE(sentInClear.count(), inClear ? 1 : 0);
    // The exact list proves both that one answer was given and that it was right.
    if (scenario == BasicThenPage) {
        QCOMPARE(answerFits, QList<bool>({ true }));
        // Every request posted the whole file.
        for (const PeerRequest& request : peer.requests)
            QVERIFY(request.body.contains("ORIGINATOR\t\"QELVARIN, INC.\""));
    }
    // The file belongs to the caller: still there, unchanged.
    QVERIFY(QFile::exists(path));
}

void TestPrinterUpload::offeredSchemes_data()
{
    QTest::addColumn<QByteArray>("challenges");
    QTest::addColumn<bool>("onlyBasic");
    QTest::newRow("basic") << QByteArray("Basic realm=\"printer\"") << true;
    // Scheme names do not depend on case, and a realm may come without quotes.
    QTest::newRow("basic in lower case") << QByteArray("basic realm=printer") << true;
    QTest::newRow("basic with charset") << QByteArray("Basic realm=\"p\", charset=\"UTF-8\"") << true;
    QTest::newRow("digest") << QByteArray("Digest realm=\"p\", nonce=\"n\", qop=\"auth\", algorithm=MD5") << false;
    QTest::newRow("basic and digest") << QByteArray("Basic realm=\"p\", Digest realm=\"p\", nonce=\"n\"") << false;
    QTest::newRow("digest and basic") << QByteArray("Digest realm=\"p\", nonce=\"n\", Basic realm=\"p\"") << false;
    // The line break has to part two challenges just as a comma does; otherwise Digest would pass
    // for a piece of the Basic one and the result would be true.
    QTest::newRow("joined by a line break") << QByteArray("Basic realm=\"p\"\nDigest realm=\"p\", nonce=\"n\"")
                                            << false;
    // The comma and the word Digest lie inside a quoted value, so they start no new challenge.
    // Splitting at every comma would give false here.
    QTest::newRow("digest named in a quoted realm") << QByteArray("Basic realm=\"a, Digest b\"") << true;
    // Negotiate has no parameters, so a lone word before a comma must be recognised as a scheme
    // too.
    QTest::newRow("negotiate and basic") << QByteArray("Negotiate, Basic realm=\"p\"") << false;
    QTest::newRow("NTLM and basic") << QByteArray("NTLM, Basic realm=\"p\"") << false;
    QTest::newRow("unknown scheme only") << QByteArray("Bearer realm=\"p\"") << false;
    // No challenge offers nothing, so it does not count as offering only Basic.
    QTest::newRow("nothing") << QByteArray() << false;
}

// The function is static and works on the header text alone, so neither an uploader nor a peer is
// needed.
void TestPrinterUpload::offeredSchemes()
{
    QFETCH(QByteArray, challenges);
    QFETCH(bool, onlyBasic);
    QCOMPARE(CMeasureDataPrinterSave::OffersOnlyBasic(challenges), onlyBasic);
}

void TestPrinterUpload::requestIsExact_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("mime");
    QTest::newRow("text form") << "A12_X.txt" << QByteArray("SAMPLE_ID\tnm380\n1\t0.5000\n") << QByteArray("text/plain");
    // The length 7 is given because the sixth byte is NUL. Content handled as a C string anywhere
    // on its way would arrive with five bytes.
    QTest::newRow("rotated form") << "A12.vrd" << QByteArray("\xb0\x31\xb1\x86\x05\x00\xff", 7)
                                  << QByteArray("application/octet-stream");
}

// Takes the boundary from the request itself, as it is not known beforehand, then builds the whole
// expected body around it. Any added header, changed line end or swapped part makes the comparison
// fail.
void TestPrinterUpload::requestIsExact()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, mime);
    PrinterPeer peer;
    peer.handler = [](const PeerRequest&, int) { return PeerAnswer::Page(200, SUCCESS); };
    const QString path = WriteFile(name, content);
    CMeasureDataPrinterSave uploader;
    QSignalSpy finished(&uploader, &CMeasureDataPrinterSave::Finished);
    QVERIFY(uploader.Start(QStringLiteral("127.0.0.1"), peer.PortText(), QStringLiteral("pw"), path));
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 180000);
    QCOMPARE(peer.requests.size(), 1);
    const PeerRequest& request = peer.requests.first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.target, QByteArray("/goform/ColorMeasuring_en.html"));
    // The port belongs in Host because the peer does not listen on HTTP's default port.
    QCOMPARE(request.Header("Host"), "127.0.0.1:" + peer.PortText().toLatin1());
    const QByteArray type = request.Header("Content-Type");
    QVERIFY2(type.startsWith("multipart/form-data; boundary="), type.constData());
    // Cuts at the first equals sign only, so one inside the boundary is kept.
    QByteArray boundary = type.mid(type.indexOf('=') + 1);
    // The header may quote the boundary, while the lines in the body carry it bare: "abc" in
    // quotes becomes abc.
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);
    const QByteArray fileName = name.toLocal8Bit();
    // The file's name goes first as a plain field, then the file. The line break after the content
    // belongs to the next delimiter and not to the file, so text ending in a newline is followed
    // by a further CR LF. The last delimiter ends in two more hyphens.
    const QByteArray expected = "--" + boundary + "\r\n"
        + "Content-Disposition: form-data; name=\"filename\"\r\n\r\n" + fileName + "\r\n"
        + "--" + boundary + "\r\n"
        + "Content-Type: " + mime + "\r\n"
        + "Content-Disposition: form-data; name=\"fname\"; filename=\"" + fileName + "\"\r\n\r\n" + content + "\r\n"
        + "--" + boundary + "--\r\n";
    QCOMPARE(request.body, expected);
}

void TestPrinterUpload::redirectIsNotFollowed_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("302") << 302;
    // For these two the HTTP client would post the file again.
    QTest::newRow("307") << 307;
    QTest::newRow("308") << 308;
}

// The second peer would answer with the success page, so following the redirect would show in the
// result as well as in that peer's connections.
void TestPrinterUpload::redirectIsNotFollowed()
{
    QFETCH(int, status);
    PrinterPeer elsewhere;
    elsewhere.handler = [](const PeerRequest&, int) { return PeerAnswer::Page(200, SUCCESS); };
    PrinterPeer peer;
    const QByteArray location = "Location: http://127.0.0.1:" + elsewhere.PortText().toLatin1() + "/steal\r\n";
    peer.handler = [&](const PeerRequest&, int index) {
        // Only the first request is redirected. A second post to the same printer would get the
        // success page and so be noticed.
        return index == 0 ? PeerAnswer::Page(status, "moved", location) : PeerAnswer::Page(200, SUCCESS);
    };
    const QString path = WriteFile(QStringLiteral("R.txt"), "data\n");
    CMeasureDataPrinterSave uploader;
    QSignalSpy finished(&uploader, &CMeasureDataPrinterSave::Finished);
    QVERIFY(uploader.Start(QStringLiteral("127.0.0.1"), peer.PortText(), QStringLiteral("pw"), path));
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 180000);
    // A redirect is no transport error, so the first code is 0. Its page "moved" holds no known
    // sentence, which gives 5 as for any other strange page.
    QCOMPARE(finished.first().at(0).toInt(), 0);
    QCOMPARE(finished.first().at(1).toInt(), 5);
    QCOMPARE(finished.first().at(2).toString(), QStringLiteral("Access Error"));
    // Finished has already come; this gives a late connection time to appear before the counts are
    // checked.
    QTest::qWait(200);
    // Counts connections and not requests, so even one opened without sending anything would fail
    // the test.
    QCOMPARE(elsewhere.connections, 0);
    QCOMPARE(peer.requests.size(), 1);
}

// When Start() returns false nothing may follow: no Finished signal and no connection, so a caller
// must not wait for a report.
void TestPrinterUpload::missingFileStartsNothing()
{
    PrinterPeer peer;
    CMeasureDataPrinterSave uploader;
    QSignalSpy finished(&uploader, &CMeasureDataPrinterSave::Finished);
    QVERIFY(!uploader.Start(QStringLiteral("127.0.0.1"), peer.PortText(), QStringLiteral("pw"),
                            m_dir.filePath(QStringLiteral("missing.txt"))));
    // A file whose name would break the part header is never sent either.
    const QString quoted = WriteFile(QStringLiteral("a\"b.txt"), "x");
    // Had the file not been written, the path would be empty and Start() could fail for that
    // reason instead of for the quote in the name.
    QVERIFY(!quoted.isEmpty());
    QVERIFY(!uploader.Start(QStringLiteral("127.0.0.1"), peer.PortText(), QStringLiteral("pw"), quoted));
    // Runs the event loop, so that a signal or connection put off until after Start() would still
    // be counted.
    QTest::qWait(100);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(peer.connections, 0);
}

// Creates the application object whose event loop the sockets and the timed waits depend on.
QTEST_MAIN(TestPrinterUpload)
#include "tst_printerupload.moc"
