// The holiday download against a real HTTPS server on 127.0.0.1 that the test
// starts itself, with a self-signed certificate made for the run.

#include "HolidayDownload.h"
#include "Application.h"
#include "DialogLink.h"
#include "FakePlatform.h"
#include "FileBytes.h"
#include "ListFile.h"
#include "Unit1.h"
#include "Unit2.h"
#include "WidgetParts.h"
#include "uTotalCpuUsagePct.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace perchlet;
using namespace perchlet::testing;

namespace {

// The list every test function starts from: init writes these bytes to the target, and each
// failing download must leave them byte for byte.
const QByteArray OldList = "\xEF\xBB\xBF"
                           "2020/1/1,old\r\n";

// Which certificates a failure row hands to the download. The data table stores it as an int, and
// failureLeavesOldFileUntouched casts it back. SystemStore empties trustedCertificates, while
// ServerCertificate keeps what optionsFor put there.
enum class Trust { ServerCertificate, OtherCertificate, SystemStore };

// Encodes text as UTF-16 little-endian behind the FF FE mark, low byte first, one QChar code unit
// at a time. For example, '元' (U+5143) gives the bytes 43 51. A surrogate pair comes out as its
// two units in order.
QByteArray utf16LE(const QString &text)
{
    QByteArray bytes("\xFF\xFE", 2);
    for (const QChar character : text) {
        bytes.append(static_cast<char>(character.unicode() & 0xFF));
        bytes.append(static_cast<char>(character.unicode() >> 8));
    }
    return bytes;
}

// A self-signed certificate for 127.0.0.1 made with the openssl tool.
bool makeCertificate(const QString &directory, const QString &name)
{
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                   QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"),
                   directory + QLatin1Char('/') + name + QStringLiteral(".key"),
                   QStringLiteral("-out"),
                   directory + QLatin1Char('/') + name + QStringLiteral(".pem")});
    // Waits up to 30 s for the tool. A timeout, a crash or a nonzero exit code all give false, and
    // initTestCase turns that into a failure.
    return openssl.waitForFinished(30000) && openssl.exitStatus() == QProcess::NormalExit &&
           openssl.exitCode() == 0;
}

// The certificates of a PEM file, each in PEM form.
QList<QByteArray> loadCertificate(const QString &path)
{
    QList<QByteArray> certificates;
    // fromPath returns every certificate in the file, but makeCertificate writes one, so
    // initTestCase expects exactly one entry.
    for (const QSslCertificate &certificate : QSslCertificate::fromPath(path, QSsl::Pem))
        certificates << certificate.toPem();
    return certificates;
}

} // namespace

// One HTTPS server process and one pair of certificates serve the whole run. init gives each test
// function a fresh work directory holding OldList at targetPath.
class HolidayDownloadTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void storesAnswerAsUtf8WithMark_data();
    void storesAnswerAsUtf8WithMark();
    void storedShiftJisListReadsBackLineForLine();
    void eachDownloadReplacesTheFile();
    void failureLeavesOldFileUntouched_data();
    void failureLeavesOldFileUntouched();
    void unwritableTargetFails_data();
    void unwritableTargetFails();
    void timersKeepRunningWhileWaiting();
    void quitDuringTheDownloadStoresNothing();
    void theButtonReportsSuccessAndFailure();
    void theNetworkModuleIsLoadedOnlyFromAFolderThatHoldsIt();
    // Also run by the installation test from the installed program's folder.
    void theModuleIsFoundWhereTheProgramLooks();

private:
    QUrl serverUrl(const QString &path) const;
    HolidayDownloadOptions optionsFor(const QUrl &url) const;
    QString targetPath() const
    {
        // Valid only after init has created workDirectory, so it must not be called from a _data
        // function.
        return workDirectory->filePath(QStringLiteral("PerchletDay1.csv"));
    }

    // Holds server.pem/.key and other.pem/.key for the whole run.
    QTemporaryDir certificateDirectory;
    // The folder passed to the server as --root. A file written here is fetched through
    // /file/<name>, or through the redirect, short and stall paths the rows use.
    QTemporaryDir servedDirectory;
    // Replaced in each init, so files left by one function never show up in the next function's
    // entryList checks.
    std::unique_ptr<QTemporaryDir> workDirectory;
    QProcess server;
    quint16 httpsPort = 0;
    // The server's second port, used by the "no TLS handshake" row.
    quint16 mutePort = 0;
    QList<QByteArray> serverCertificate;
    QList<QByteArray> otherCertificate;
};

void HolidayDownloadTest::initTestCase()
{
    QVERIFY(certificateDirectory.isValid());
    QVERIFY(servedDirectory.isValid());
    const QString certificates = certificateDirectory.path();
    QVERIFY2(makeCertificate(certificates, QStringLiteral("server")), "openssl req failed");
    QVERIFY2(makeCertificate(certificates, QStringLiteral("other")), "openssl req failed");
    serverCertificate = loadCertificate(certificates + QStringLiteral("/server.pem"));
    otherCertificate = loadCertificate(certificates + QStringLiteral("/other.pem"));
    QCOMPARE(serverCertificate.size(), 1);
    QCOMPARE(otherCertificate.size(), 1);

    const QString script = QFINDTESTDATA("https_server.py");
    QVERIFY2(!script.isEmpty(), "https_server.py not found");
    // The server's stderr goes straight to the test log, while its stdout stays readable here for
    // the port line and for the "stalled" line that quitDuringTheDownloadStoresNothing watches
    // for.
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QStringLiteral("python3"),
                 {script, QStringLiteral("--cert"), certificates + QStringLiteral("/server.pem"),
                  QStringLiteral("--key"), certificates + QStringLiteral("/server.key"),
                  QStringLiteral("--root"), servedDirectory.path()});
    QVERIFY2(server.waitForStarted(10000), "python3 did not start");
    // waitForReadyRead may return with only part of a line, so the loop waits until a whole line
    // is there.
    while (!server.canReadLine())
        QVERIFY2(server.waitForReadyRead(10000), "the test server reported no port");
    // The first line holds two ports separated by blanks, for example "40123 40124\n", which
    // becomes ["40123", "40124"]. toUShort gives 0 for unreadable text, and the check below
    // catches that.
    const QStringList ports = QString::fromLatin1(server.readLine()).simplified().split(' ');
    QCOMPARE(ports.size(), 2);
    httpsPort = ports[0].toUShort();
    mutePort = ports[1].toUShort();
    QVERIFY(httpsPort != 0 && mutePort != 0);
}

void HolidayDownloadTest::cleanupTestCase()
{
    // Waits for the process after kill so the QProcess is not destroyed while its process still
    // runs.
    if (server.state() != QProcess::NotRunning) {
        server.kill();
        server.waitForFinished(5000);
    }
}

void HolidayDownloadTest::init()
{
    // The download prints nothing, not even through Qt's warnings (the
    // dialog's own message boxes make the offscreen platform talk).
    if (QByteArray(QTest::currentTestFunction()) != "theButtonReportsSuccessAndFailure")
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    workDirectory = std::make_unique<QTemporaryDir>();
    QVERIFY(workDirectory->isValid());
    // Every function starts with OldList at the target, so a failure can be checked against it.
    writeBytes(targetPath(), OldList);
}

QUrl HolidayDownloadTest::serverUrl(const QString &path) const
{
    return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(httpsPort).arg(path));
}

HolidayDownloadOptions HolidayDownloadTest::optionsFor(const QUrl &url) const
{
    HolidayDownloadOptions options;
    options.url = url;
    // Only the run's own self-signed server certificate is trusted, so a row that wants
    // verification to fail must replace this list.
    options.trustedCertificates = serverCertificate;
    options.timeout = std::chrono::milliseconds(10000);
    return options;
}

void HolidayDownloadTest::storesAnswerAsUtf8WithMark_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("path");
    QTest::addColumn<qint64>("maxBodyBytes");
    QTest::addColumn<QByteArray>("stored");

    // Taken from default-constructed options so these rows follow whatever the default cap is.
    const qint64 defaultCap = HolidayDownloadOptions().maxBodyBytes;
    const QByteArray mark = "\xEF\xBB\xBF";
    const QString file = QStringLiteral("/file/body.csv");
    const QByteArray cabinetOfficeUtf8 =
        mark + QStringLiteral("国民の祝日・休日月日,国民の祝日・休日名称\r\n"
                              "1955/1/1,元日\r\n"
                              "1955/1/15,成人の日\r\n"
                              "2024/2/11,建国記念の日\r\n"
                              "2024/2/12,休日\r\n"
                              "2024/11/23,勤労感謝の日\r\n")
                   .toUtf8();
    // The fixture must decode to exactly the lines of cabinetOfficeUtf8, since that is what the
    // first row expects to be stored.
    const QByteArray shiftJis = readBytes(QFINDTESTDATA("fixtures/syukujitsu-shiftjis.csv"));
    const QByteArray utf8Lines = QStringLiteral("2024/1/1,元日\r\n2024/1/8,成人の日\r\n").toUtf8();

    QTest::newRow("Shift_JIS list of the Cabinet Office")
        << shiftJis << file << defaultCap << cabinetOfficeUtf8;
    QTest::newRow("UTF-8 with mark kept as it is")
        << mark + utf8Lines << file << defaultCap << mark + utf8Lines;
    QTest::newRow("UTF-8 without mark gains the mark")
        << utf8Lines << file << defaultCap << mark + utf8Lines;
    QTest::newRow("UTF-16 LE re-encoded")
        << utf16LE(QStringLiteral("2024/1/1,元日\r\n2024/1/8,成人の日\r\n")) << file << defaultCap
        << mark + utf8Lines;
    // Each LF becomes CR LF, and the empty line in the middle is kept as an empty line.
    QTest::newRow("LF-only lines stored with CR LF")
        << QByteArray("2024/1/1,a\n\n2024/1/8,b\n") << file << defaultCap
        << mark + "2024/1/1,a\r\n\r\n2024/1/8,b\r\n";
    // A lone CR also ends a line, and a last line without a break gains CR LF.
    QTest::newRow("lone CR and missing last break")
        << QByteArray("2024/1/1,a\r2024/1/8,b") << file << defaultCap
        << mark + "2024/1/1,a\r\n2024/1/8,b\r\n";
    // Even an empty answer counts as success and is stored as the three-byte mark alone.
    QTest::newRow("empty body stores only the mark") << QByteArray() << file << defaultCap << mark;
    // "2024/1/1,a\r\n" is 8+1+1+2 = 12 bytes, so a cap of 12 passes. The cap of 11 in the failure
    // rows fails, so the limit includes its own value.
    QTest::newRow("body exactly at the size limit")
        << QByteArray("2024/1/1,a\r\n") << file << qint64(12) << mark + "2024/1/1,a\r\n";
    // Five redirects are followed here, while the failure rows show that six in a row fail.
    QTest::newRow("five redirects followed")
        << QByteArray("2024/1/1,a\r\n") << QStringLiteral("/redirect/5/body.csv") << defaultCap
        << mark + "2024/1/1,a\r\n";
}

void HolidayDownloadTest::storesAnswerAsUtf8WithMark()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, path);
    QFETCH(qint64, maxBodyBytes);
    QFETCH(QByteArray, stored);

    // Each row overwrites the one served file. The path column decides whether it is reached
    // directly or through redirects.
    writeBytes(servedDirectory.filePath(QStringLiteral("body.csv")), body);
    HolidayDownloadOptions options = optionsFor(serverUrl(path));
    options.maxBodyBytes = maxBodyBytes;

    QVERIFY(downloadHolidayList(targetPath().toStdString(), options));
    QCOMPARE(readBytes(targetPath()), stored);
    // QDir::Hidden is included so that no temporary or partial file, hidden or not, may remain
    // beside the target after a success.
    QCOMPARE(QDir(workDirectory->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("PerchletDay1.csv")});
}

void HolidayDownloadTest::storedShiftJisListReadsBackLineForLine()
{
    writeBytes(servedDirectory.filePath(QStringLiteral("list.csv")),
               readBytes(QFINDTESTDATA("fixtures/syukujitsu-shiftjis.csv")));
    QVERIFY(downloadHolidayList(targetPath().toStdString(),
                                optionsFor(serverUrl(QStringLiteral("/file/list.csv")))));

    // Reading the stored file back checks that it is stored as UTF-8 with the mark, and that its
    // lines come back without their CR LF.
    const std::optional<DayList> list = readListFile(targetPath().toStdString());
    QVERIFY(list.has_value());
    QVERIFY(list->encoding == TextEncoding::Utf8WithBom);
    const std::vector<std::string> expected{
        "国民の祝日・休日月日,国民の祝日・休日名称",
        "1955/1/1,元日",
        "1955/1/15,成人の日",
        "2024/2/11,建国記念の日",
        "2024/2/12,休日",
        "2024/11/23,勤労感謝の日",
    };
    QVERIFY(list->lines == expected);
}

void HolidayDownloadTest::eachDownloadReplacesTheFile()
{
    const QString served = servedDirectory.filePath(QStringLiteral("changing.csv"));
    const HolidayDownloadOptions options =
        optionsFor(serverUrl(QStringLiteral("/file/changing.csv")));

    // Each download starts from the bytes served at that moment, so the second answer must fully
    // replace the first stored file.
    writeBytes(served, "2024/1/1,first\r\n");
    QVERIFY(downloadHolidayList(targetPath().toStdString(), options));
    QCOMPARE(readBytes(targetPath()), QByteArray("\xEF\xBB\xBF"
                                                 "2024/1/1,first\r\n"));

    // Same address, new content: nothing is cached between downloads.
    writeBytes(served, "2024/1/1,second\r\n2024/1/8,more\r\n");
    QVERIFY(downloadHolidayList(targetPath().toStdString(), options));
    QCOMPARE(readBytes(targetPath()), QByteArray("\xEF\xBB\xBF"
                                                 "2024/1/1,second\r\n2024/1/8,more\r\n"));
}

void HolidayDownloadTest::failureLeavesOldFileUntouched_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<int>("trust");
    QTest::addColumn<qint64>("maxBodyBytes");
    QTest::addColumn<int>("timeoutMilliseconds");

    // Written here because the good.csv rows are built below, and the test function itself writes
    // nothing.
    writeBytes(servedDirectory.filePath(QStringLiteral("good.csv")), "2024/1/1,a\r\n");
    const QUrl good = serverUrl(QStringLiteral("/file/good.csv"));
    const qint64 cap = HolidayDownloadOptions().maxBodyBytes;
    const int server = static_cast<int>(Trust::ServerCertificate);

    // A port that was just free and is closed again refuses connections.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const quint16 closedPort = probe.serverPort();
    probe.close();

    QTest::newRow("404") << serverUrl(QStringLiteral("/status/404")) << server << cap << 10000;
    QTest::newRow("500") << serverUrl(QStringLiteral("/status/500")) << server << cap << 10000;
    // A 300 answer counts as a failure rather than a redirect to follow.
    QTest::newRow("300 is not followed")
        << serverUrl(QStringLiteral("/status/300")) << server << cap << 10000;
    QTest::newRow("six redirects in a row")
        << serverUrl(QStringLiteral("/redirect/6/good.csv")) << server << cap << 10000;
    // good.csv is 12 bytes, so a cap of 11 is one byte short.
    QTest::newRow("body one byte over the limit") << good << server << qint64(11) << 10000;
    // The cap is kept small so a body that never ends must run past it.
    QTest::newRow("body that never ends")
        << serverUrl(QStringLiteral("/endless")) << server << qint64(64 * 1024) << 10000;
    QTest::newRow("connection closed before the announced length")
        << serverUrl(QStringLiteral("/short/good.csv")) << server << cap << 10000;
    // The short timeout makes the wait end on the timeout itself while keeping the row brief.
    QTest::newRow("no answer after the request")
        << serverUrl(QStringLiteral("/silent")) << server << cap << 1500;
    // mutePort is the server's second port, which, as the row name says, starts no TLS handshake.
    // Only the timeout ends this row.
    QTest::newRow("no TLS handshake")
        << QUrl(QStringLiteral("https://127.0.0.1:%1/file/good.csv").arg(mutePort)) << server << cap
        << 1500;
    // Only the other certificate is trusted, so the server's own certificate fails verification.
    QTest::newRow("certificate of another server trusted")
        << good << static_cast<int>(Trust::OtherCertificate) << cap << 10000;
    QTest::newRow("self-signed certificate against the system store")
        << good << static_cast<int>(Trust::SystemStore) << cap << 10000;
    QTest::newRow("certificate for another name")
        << QUrl(QStringLiteral("https://localhost:%1/file/good.csv").arg(httpsPort)) << server
        << cap << 10000;
    QTest::newRow("refused connection")
        << QUrl(QStringLiteral("https://127.0.0.1:%1/file/good.csv").arg(closedPort)) << server
        << cap << 10000;
    // A name longer than DNS allows is refused by the resolver itself, so no query
    // leaves the machine.
    const QString label(63, QLatin1Char('x'));
    // Four 63-character labels, four dots and "invalid" make 252+4+7 = 263 characters, above the
    // 253 a DNS name may hold.
    QTest::newRow("unknown host")
        << QUrl(QStringLiteral("https://%1.%1.%1.%1.invalid/file/good.csv").arg(label)) << server
        << cap << 10000;
}

void HolidayDownloadTest::failureLeavesOldFileUntouched()
{
    QFETCH(QUrl, url);
    QFETCH(int, trust);
    QFETCH(qint64, maxBodyBytes);
    QFETCH(int, timeoutMilliseconds);

    HolidayDownloadOptions options = optionsFor(url);
    options.maxBodyBytes = maxBodyBytes;
    options.timeout = std::chrono::milliseconds(timeoutMilliseconds);
    // Adjusts the trust list per row. ServerCertificate keeps what optionsFor set.
    switch (static_cast<Trust>(trust)) {
    case Trust::ServerCertificate:
        break;
    case Trust::OtherCertificate:
        options.trustedCertificates = otherCertificate;
        break;
    case Trust::SystemStore:
        options.trustedCertificates.clear();
        break;
    }

    QVERIFY(!downloadHolidayList(targetPath().toStdString(), options));
    QCOMPARE(readBytes(targetPath()), OldList);
    // QDir::Files lists no folders, so only stray files such as a partial download would change
    // this list.
    QCOMPARE(QDir(workDirectory->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("PerchletDay1.csv")});
}

// The application quits (say, the session ends) while the answer is only half
// there: the waiting ends early, and the half body must not replace the list.
void HolidayDownloadTest::quitDuringTheDownloadStoresNothing()
{
    writeBytes(servedDirectory.filePath(QStringLiteral("half.csv")),
               "2024/1/1,a\r\n2024/1/8,b\r\n");
    // Started only once the server reports "stalled", so the exit arrives while the body is half
    // sent, 300 ms later.
    QTimer quit;
    quit.setSingleShot(true);
    quit.setInterval(300);
    connect(&quit, &QTimer::timeout, [] { QCoreApplication::exit(0); });
    // The connection's context object is the timer, so it cannot outlive the timer. The loop
    // consumes every whole line now waiting on stdout.
    const QMetaObject::Connection stalled =
        connect(&server, &QProcess::readyReadStandardOutput, &quit, [&] {
            while (server.canReadLine())
                if (server.readLine().trimmed() == "stalled")
                    quit.start();
        });

    const bool stored = downloadHolidayList(
        targetPath().toStdString(), optionsFor(serverUrl(QStringLiteral("/stall/half.csv"))));
    // Later stdout lines from the shared server must not restart a timer that is about to be
    // destroyed.
    disconnect(stalled);
    // Leaves the quit behind, so later event loops of the test run again.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();

    // Quitting the application makes the download return false, not store the half body.
    QVERIFY(!stored);
    QCOMPARE(readBytes(targetPath()), OldList);
}

void HolidayDownloadTest::unwritableTargetFails_data()
{
    QTest::addColumn<QString>("relativeTarget");
    QTest::addColumn<bool>("directoryInPlace");

    // A folder holding a file sits at the target name, so the download cannot replace it with a
    // file.
    QTest::newRow("directory in place of the file") << QStringLiteral("Taken.csv") << true;
    // The parent folder does not exist. The download must fail rather than create it.
    QTest::newRow("missing directory") << QStringLiteral("missing/PerchletDay1.csv") << false;
}

void HolidayDownloadTest::unwritableTargetFails()
{
    QFETCH(QString, relativeTarget);
    QFETCH(bool, directoryInPlace);

    writeBytes(servedDirectory.filePath(QStringLiteral("good.csv")), "2024/1/1,a\r\n");
    const QString target = workDirectory->filePath(relativeTarget);
    // The inside file later proves that the folder was left as it was.
    if (directoryInPlace) {
        QVERIFY(QDir().mkpath(target));
        writeBytes(target + QStringLiteral("/inside.txt"), "kept");
    }

    QVERIFY(!downloadHolidayList(target.toStdString(),
                                 optionsFor(serverUrl(QStringLiteral("/file/good.csv")))));

    if (directoryInPlace) {
        QVERIFY(QFileInfo(target).isDir());
        QCOMPARE(readBytes(target + QStringLiteral("/inside.txt")), QByteArray("kept"));
    } else {
        // Confirms that no missing parent folder was created along the way.
        QVERIFY(!QFileInfo::exists(QFileInfo(target).path()));
    }
    // The regular target is untouched, and QDir::Files leaves the Taken.csv folder out of the
    // listing, so any extra name would be a stray file.
    QCOMPARE(readBytes(targetPath()), OldList);
    QCOMPARE(QDir(workDirectory->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("PerchletDay1.csv")});
}

void HolidayDownloadTest::timersKeepRunningWhileWaiting()
{
    int ticks = 0;
    QTimer timer;
    timer.setInterval(20);
    // Counts ticks at 20 ms. Over the 1.5 s silent wait, a download that keeps the event loop
    // running yields many ticks, while one that blocks the thread yields none.
    connect(&timer, &QTimer::timeout, this, [&ticks] { ++ticks; });
    timer.start();

    HolidayDownloadOptions options = optionsFor(serverUrl(QStringLiteral("/silent")));
    options.timeout = std::chrono::milliseconds(1500);
    QVERIFY(!downloadHolidayList(targetPath().toStdString(), options));
    QVERIFY2(ticks > 0, "the timer did not tick during the download");
}

// The real button of the settings dialog: its message box says whether the
// list was stored, and a failure leaves the previous list as it was.
void HolidayDownloadTest::theButtonReportsSuccessAndFailure()
{
    writeBytes(servedDirectory.filePath(QStringLiteral("button.csv")), "2024/1/1,元日\r\n");
    FakePlatform platform;
    // The widget's files live in the work directory, so the dialog's button writes the same
    // PerchletDay1.csv that targetPath names.
    TForm1 widget(platform, filePlacesIn(workDirectory->path().toStdString() + "/"));
    TForm2 dialog(settingsDialogLink(widget));

    QStringList messages;
    // The button waits in its result box. Polling every 20 ms finds that box by object name,
    // records its text and accepts it, so mouseClick can return.
    QTimer closer;
    closer.setInterval(20);
    connect(&closer, &QTimer::timeout, this, [&messages] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box && box->objectName() == QStringLiteral("HolidayResult")) {
            messages << box->text();
            box->accept();
        }
    });
    closer.start();

    // Points the button at an answer that fails, without touching the real download address.
    dialog.holidayDownloadOptions = optionsFor(serverUrl(QStringLiteral("/status/500")));
    QTest::mouseClick(part<QPushButton>(dialog, "GetHBtn"), Qt::LeftButton);
    QCOMPARE(messages, QStringList{QStringLiteral("失敗しました")});
    QCOMPARE(readBytes(targetPath()), OldList);

    dialog.holidayDownloadOptions = optionsFor(serverUrl(QStringLiteral("/file/button.csv")));
    QTest::mouseClick(part<QPushButton>(dialog, "GetHBtn"), Qt::LeftButton);
    // The messages accumulate, so after the second click the list holds the failure text followed
    // by the success text.
    QCOMPARE(messages,
             QStringList({QStringLiteral("失敗しました"), QStringLiteral("Getしました")}));
    QCOMPARE(readBytes(targetPath()), QByteArray("\xEF\xBB\xBF"
                                                 "2024/1/1,元日\r\n"));
    // The widget's special-day line keeps what it showed at the start.
    QCOMPARE(widget.face().content.Label6.text, std::string());
}

// The program itself does not link Qt Network: the transfer comes from the
// module, which only a folder holding a real one gives.
void HolidayDownloadTest::theNetworkModuleIsLoadedOnlyFromAFolderThatHoldsIt()
{
    QTemporaryDir empty;
    QTemporaryDir bogus;
    // A file with the module's name that is not a library, so the loader must reject it rather
    // than stop at the name.
    writeBytes(bogus.filePath(QStringLiteral("perchlet-fetch.so")), "not a library");
    // An empty folder list, a folder without the module and a folder with the bogus file each
    // yield an empty HolidayFetch.
    QVERIFY(!loadHolidayFetch({}));
    QVERIFY(!loadHolidayFetch({empty.path()}));
    QVERIFY(!loadHolidayFetch({bogus.path()}));
    // Folders are tried in order. The bad ones first must be passed over, and the real module
    // directory last must still be found.
    const HolidayFetch fetch =
        loadHolidayFetch({empty.path(), bogus.path(), QStringLiteral(PERCHLET_MODULE_DIR)});
    QVERIFY(fetch);

    writeBytes(servedDirectory.filePath(QStringLiteral("module.csv")),
               QByteArray("2026/1/1,元日\r\n"));
    QByteArray body;
    // The module's fetch fills body with the served bytes as they are. No mark is added and no
    // line breaks are converted, as the next comparison shows.
    QVERIFY(fetch(optionsFor(serverUrl(QStringLiteral("/file/module.csv"))), body));
    QCOMPARE(body, QByteArray("2026/1/1,元日\r\n"));
    QVERIFY(holidayFetchFolders().contains(QStringLiteral(PERCHLET_MODULE_DIR)));
}

void HolidayDownloadTest::theModuleIsFoundWhereTheProgramLooks()
{
    // On failure, the message lists every folder searched.
    QVERIFY2(loadHolidayFetch(holidayFetchFolders()),
             qPrintable(holidayFetchFolders().join(QStringLiteral(", "))));
}

// The program's own application object, so that a failure in a handler is
// reported as in the program, and the CPU sampler the widget reads.
int main(int argc, char **argv)
{
    // Both objects are declared before the application, so they are destroyed after it and after
    // the whole test run.
    FakePlatform cpuPlatform;
    CpuUsageModule cpuUsage(cpuPlatform);
    Application application(argc, argv);
    HolidayDownloadTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "HolidayDownloadTest.moc"
