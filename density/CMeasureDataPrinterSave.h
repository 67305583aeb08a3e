#pragma once
// Sends one density-balance file to a registered printer's web server as an
// HTTP multipart POST, answers the printer's authentication challenge as
// "admin" with the registered password and reduces the printer's page to a
// response code and a message (Finished).  One uploader per upload.
//
// Safety: the password is given only to a challenge of the registered host
// and port, never put into the URL and never sent unasked; Qt's
// authenticator answers Digest whenever the printer offers it and Basic only
// when nothing else is offered (the password then travels in clear, and
// PasswordSentInClear tells the caller).  Qt shows the offered schemes only
// with a refusal, so the printer's first challenge is left unanswered, read,
// and the file posted again: a printer that asks for a password gets the
// file once more without one.  No
// redirect is followed.  A transfer time-out, an overall deadline and a
// bounded reply make a hanging, endless or garbage-sending peer fail.  The
// file is posted once: a closed connection or an answer that is no HTTP is
// reported (message 17 and the reason), never answered by posting again.

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

class QAuthenticator;
class QFile;
class QNetworkReply;
class QTimer;

class CMeasureDataPrinterSave : public QNetworkAccessManager
{
    Q_OBJECT

public:
    // Response codes (second argument of Finished).
    enum RESPONSE : int {
        RESPONSE_SUCCESS = 0,
        RESPONSE_WRITE_FAILED = 1,
        RESPONSE_TOO_LARGE = 2,
        RESPONSE_CHARACTERS = 3,
        RESPONSE_LIMIT = 4,
        RESPONSE_ACCESS = 5,
        RESPONSE_AUTHENTICATION = 9
    };
    // The printer's challenges answered per upload.
    static constexpr int AUTHENTICATION_MAX = 3;
    // Default limits: no byte for 30 s, the whole upload 120 s, 64 KiB of answer.
    static constexpr int TRANSFER_TIMEOUT_MS = 30 * 1000;
    static constexpr int DEADLINE_MS = 120 * 1000;
    static constexpr qint64 REPLY_MAX_BYTES = 64 * 1024;

    explicit CMeasureDataPrinterSave(QObject* parent = nullptr);
    ~CMeasureDataPrinterSave() override;

    // Starts the upload; false (nothing sent, no Finished) when the address
    // or the port fails its check or the file cannot be opened.
    bool Start(const QString& ipAddress, const QString& port, const QString& password, const QString& filePath);
    // "http://<address>[:<port>]/goform/ColorMeasuring_en.html"; the port is
    // left out for 80; empty when the address or the port fails its check.
    QString GetUrl(const QString& ipAddress, const QString& port);
    // 0 for a usable printer address and port, else the message number to
    // show: PrinterAddressMessage's, or 45 (port).
    static int CheckPrinterAddress(const QString& ipAddress, const QString& port);
    // 0 for the dotted-decimal address of a host; for an address that names
    // no one printer (0.0.0.0, 255.255.255.255, multicast, IPv6) the message
    // naming what it is (its %1 the address); 44 for any other text.
    static int PrinterAddressMessage(const QString& ipAddress);
    // The response code of a printer's page: the first known sentence before
    // any NUL byte decides, 5 when there is none.
    static int EvaluatePage(const QByteArray& page);
    // True when the WWW-Authenticate text of a challenge (several challenges
    // joined by commas, as the HTTP client hands them) offers Basic and no
    // scheme the HTTP client answers instead (Digest, NTLM, Negotiate).
    static bool OffersOnlyBasic(const QByteArray& challenges);
    // Limits of the transfer (for callers that need other values).
    void SetLimits(int transferTimeoutMs, int deadlineMs, qint64 replyMaxBytes);

signals:
    void Finished(int replyCode, int responseCode, const QString& message);
    // The printer offered only Basic authentication and the password was
    // just handed over for it: it travels readable on the network.  At most
    // once per upload, before Finished.
    void PasswordSentInClear();

public slots:
    void onAuthenticationRequired(QNetworkReply* reply, QAuthenticator* authenticator);
    void onFinished();

private slots:
    void onReadyRead();
    void onDeadline();

private:
    enum class Abort { None, Deadline, TooLarge };

    // Posts the file to m_url; false when it cannot be opened.
    bool Post();

    QString m_password;
    int m_authenticationCount = 0;
    QFile* m_file = nullptr;
    QNetworkReply* m_reply = nullptr;
    QUrl m_url;
    QString m_filePath;
    bool m_challengeRead = false; // the printer's first challenge was read
    bool m_challengeLeft = false; // and left unanswered
    bool m_basicOnly = false;
    bool m_clearPasswordTold = false;
    QByteArray m_body;
    QTimer* m_deadline = nullptr;
    Abort m_abort = Abort::None;
    int m_transferTimeoutMs = TRANSFER_TIMEOUT_MS;
    int m_deadlineMs = DEADLINE_MS;
    qint64 m_replyMaxBytes = REPLY_MAX_BYTES;
};
