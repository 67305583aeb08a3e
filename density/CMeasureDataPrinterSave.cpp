// The HTTP upload of a density-balance file to a printer's web server.
#include "CMeasureDataPrinterSave.h"

#include <QAuthenticator>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QMimeDatabase>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include "MessageTables.h"
#include "TextChecks.h"

namespace {

const char* const UPLOAD_PATH = "/goform/ColorMeasuring_en.html";
const char* const USER_NAME = "admin";

// Header values never carry a quote, CR or LF.
bool IsHeaderSafe(const QByteArray& bytes)
{
    return !bytes.contains('"') && !bytes.contains('\r') && !bytes.contains('\n') && !bytes.contains('\0');
}

// The file as the request body reads it.  The HTTP client reads it again
// only to send the request once more: after a challenge the uploader has
// answered that is the upload itself, but after a connection the printer
// closed (or an answer it could not read) it would post the file a second
// time.  Such a rewind is refused, so the client reports the failure
// instead.  A rewind before anything was read sends nothing twice.
class UploadFile : public QFile
{
public:
    using QFile::QFile;

    void AllowResend() { m_resendAllowed = true; }

    bool reset() override
    {
        if (m_read) {
            if (!m_resendAllowed) {
                return false;
            }
            m_resendAllowed = false;
            m_read = false;
        }
        return QFile::reset();
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        m_read = true;
        return QFile::readData(data, maxSize);
    }

private:
    bool m_resendAllowed = false;
    bool m_read = false;
};

// Reply codes of an answer that cannot be read as a printer's page: the
// connection closed before a whole answer came, or the bytes were no HTTP.
bool IsUnreadableAnswer(int replyCode)
{
    return replyCode == QNetworkReply::RemoteHostClosedError || replyCode == QNetworkReply::ContentReSendError
        || replyCode == QNetworkReply::ProtocolFailure;
}

} // namespace

CMeasureDataPrinterSave::CMeasureDataPrinterSave(QObject* parent) : QNetworkAccessManager(parent)
{
    connect(this, &QNetworkAccessManager::authenticationRequired, this,
            &CMeasureDataPrinterSave::onAuthenticationRequired, Qt::DirectConnection);
}

CMeasureDataPrinterSave::~CMeasureDataPrinterSave()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
    m_password.fill(QLatin1Char('\0'));
}

void CMeasureDataPrinterSave::SetLimits(int transferTimeoutMs, int deadlineMs, qint64 replyMaxBytes)
{
    m_transferTimeoutMs = transferTimeoutMs;
    m_deadlineMs = deadlineMs;
    m_replyMaxBytes = replyMaxBytes;
}

int CMeasureDataPrinterSave::CheckPrinterAddress(const QString& ipAddress, const QString& port)
{
    const int address = PrinterAddressMessage(ipAddress);
    if (address != 0) {
        return address;
    }
    if (!CheckPortNumber(port)) {
        return 45;
    }
    return 0;
}

int CMeasureDataPrinterSave::PrinterAddressMessage(const QString& ipAddress)
{
    switch (GetAddressKind(ipAddress)) {
    case AddressKind::Host:
        return 0;
    case AddressKind::Unspecified:
        return MessagePrinterAddressUnspecified;
    case AddressKind::Broadcast:
        return MessagePrinterAddressBroadcast;
    case AddressKind::Multicast:
        return MessagePrinterAddressMulticast;
    case AddressKind::IPv6:
        return MessagePrinterAddressIPv6;
    case AddressKind::None:
        break;
    }
    return 44;
}

QString CMeasureDataPrinterSave::GetUrl(const QString& ipAddress, const QString& port)
{
    if (CheckPrinterAddress(ipAddress, port) != 0) {
        return QString();
    }
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    // Plain dotted decimal: a group "010" is ten, not eight.
    url.setHost(CanonicalIPAddress(ipAddress));
    const int number = port.toInt();
    if (number != 80) {
        url.setPort(number);
    }
    url.setPath(QString::fromLatin1(UPLOAD_PATH));
    return url.toString();
}

bool CMeasureDataPrinterSave::Start(const QString& ipAddress, const QString& port, const QString& password,
                                    const QString& filePath)
{
    if (m_reply) {
        return false;
    }
    m_authenticationCount = 0;
    m_challengeRead = false;
    m_challengeLeft = false;
    m_basicOnly = false;
    m_clearPasswordTold = false;
    const QString url = GetUrl(ipAddress, port);
    const QString fileName = QFileInfo(filePath).fileName();
    const QByteArray nameBytes = fileName.toLocal8Bit();
    if (url.isEmpty() || fileName.isEmpty() || !IsHeaderSafe(nameBytes)) {
        return false;
    }
    m_filePath = filePath;
    m_url = QUrl(url, QUrl::TolerantMode);
    if (!Post()) {
        return false;
    }
    m_password = password;
    m_deadline = new QTimer(this);
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, &CMeasureDataPrinterSave::onDeadline);
    m_deadline->start(m_deadlineMs);
    return true;
}

bool CMeasureDataPrinterSave::Post()
{
    const QByteArray nameBytes = QFileInfo(m_filePath).fileName().toLocal8Bit();
    auto* file = new UploadFile(m_filePath);
    if (!file->open(QIODevice::ReadOnly)) {
        delete file;
        return false;
    }
    m_file = file;

    auto* body = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart namePart;
    namePart.setRawHeader("Content-Disposition", "form-data; name=\"filename\"");
    namePart.setBody(nameBytes);
    body->append(namePart);

    QHttpPart filePart;
    const QString mime = QMimeDatabase().mimeTypeForFile(m_filePath).name();
    filePart.setRawHeader("Content-Type", mime.toLatin1());
    filePart.setRawHeader("Content-Disposition", "form-data; name=\"fname\"; filename=\"" + nameBytes + "\"");
    filePart.setBodyDevice(file);
    file->setParent(body);
    body->append(filePart);

    QNetworkRequest request(m_url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(m_transferTimeoutMs);
    m_body.clear();
    m_abort = Abort::None;
    m_reply = post(request, body);
    body->setParent(m_reply);
    connect(m_reply, &QNetworkReply::readyRead, this, &CMeasureDataPrinterSave::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &CMeasureDataPrinterSave::onFinished);
    return true;
}

bool CMeasureDataPrinterSave::OffersOnlyBasic(const QByteArray& challenges)
{
    // The schemes are the first words of the comma-separated items that are
    // no parameters (name=value); quoted commas belong to a value.
    QList<QByteArray> items;
    QByteArray item;
    bool quoted = false;
    for (int i = 0; i < challenges.size(); ++i) {
        const char c = challenges[i];
        if (c == '"' && (i == 0 || challenges[i - 1] != '\\')) {
            quoted = !quoted;
        }
        if ((c == ',' || c == '\n') && !quoted) {
            items << item;
            item.clear();
        } else {
            item += c;
        }
    }
    items << item;
    bool basic = false;
    for (QByteArray entry : items) {
        entry = entry.trimmed();
        const int space = entry.indexOf(' ');
        const QByteArray word = space < 0 ? entry : entry.left(space);
        if (word.isEmpty() || word.contains('=')) {
            continue;
        }
        const QByteArray scheme = word.toLower();
        if (scheme == "basic") {
            basic = true;
        } else if (scheme == "digest" || scheme == "ntlm" || scheme == "negotiate") {
            // The HTTP client answers these instead of Basic.
            return false;
        }
    }
    return basic;
}

void CMeasureDataPrinterSave::onAuthenticationRequired(QNetworkReply* reply, QAuthenticator* authenticator)
{
    // Only the printer that was asked for gets the password, and only a
    // bounded number of times.
    if (!reply || reply != m_reply || m_authenticationCount >= AUTHENTICATION_MAX) {
        return;
    }
    const QUrl asked = reply->url();
    if (asked.scheme() != m_url.scheme() || asked.host() != m_url.host() || asked.port(80) != m_url.port(80)) {
        return;
    }
    // The first challenge is left unanswered: the HTTP client shows the
    // schemes the printer offers only with the refusal, and the password
    // is sent once they are known (onFinished posts again).
    if (!m_challengeRead) {
        m_challengeLeft = true;
        return;
    }
    ++m_authenticationCount;
    if (auto* file = static_cast<UploadFile*>(m_file)) {
        // The answered challenge sends the request again, file and all.
        file->AllowResend();
    }
    authenticator->setUser(QString::fromLatin1(USER_NAME));
    authenticator->setPassword(m_password);
    if (m_basicOnly && !m_clearPasswordTold) {
        m_clearPasswordTold = true;
        emit PasswordSentInClear();
    }
}

int CMeasureDataPrinterSave::EvaluatePage(const QByteArray& page)
{
    const int nul = page.indexOf('\0');
    const QString text = QString::fromUtf8(nul < 0 ? page : page.left(nul));
    static const struct {
        const char* sentence;
        int code;
    } sentences[] = {
        { "SUCCESS. Data were written to the machine.", RESPONSE_SUCCESS },
        { "FAILURE. Data were't written to the machine.", RESPONSE_WRITE_FAILED },
        { "Data size is too large.", RESPONSE_TOO_LARGE },
        { "Characters can't be inserted.", RESPONSE_CHARACTERS },
        { "Registration data limit exceeds", RESPONSE_LIMIT },
    };
    for (const auto& s : sentences) {
        if (text.contains(QLatin1String(s.sentence))) {
            return s.code;
        }
    }
    return RESPONSE_ACCESS;
}

void CMeasureDataPrinterSave::onReadyRead()
{
    if (!m_reply || m_abort != Abort::None) {
        return;
    }
    m_body += m_reply->read(m_replyMaxBytes + 1 - m_body.size());
    if (m_body.size() > m_replyMaxBytes) {
        m_abort = Abort::TooLarge;
        m_reply->abort();
    }
}

void CMeasureDataPrinterSave::onDeadline()
{
    if (m_reply && m_abort == Abort::None) {
        m_abort = Abort::Deadline;
        m_reply->abort();
    }
}

void CMeasureDataPrinterSave::onFinished()
{
    if (!m_reply) {
        return;
    }
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    if (!m_challengeRead && m_challengeLeft && m_abort == Abort::None && reply->error() == QNetworkReply::AuthenticationRequiredError
        && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 401) {
        // The printer's first challenge: what it offers decides whether the
        // password goes out in clear; then the file is posted again, and
        // this time the challenge is answered.
        m_challengeRead = true;
        m_basicOnly = OffersOnlyBasic(reply->rawHeader("WWW-Authenticate"));
        if (m_file) {
            m_file->close();
            m_file = nullptr; // deleted with the multipart body, a child of the reply
        }
        reply->disconnect(this);
        reply->deleteLater();
        if (Post()) {
            return;
        }
        // The file cannot be read again: the refusal is the result.
        m_reply = nullptr;
        m_password.fill(QLatin1Char('\0'));
        m_password.clear();
        if (m_deadline) {
            m_deadline->stop();
        }
        emit Finished(int(QNetworkReply::AuthenticationRequiredError), RESPONSE_AUTHENTICATION, tr("Authenticator Error"));
        return;
    }
    if (m_deadline) {
        m_deadline->stop();
    }
    if (m_file) {
        m_file->close();
        m_file = nullptr; // deleted with the multipart body, a child of the reply
    }
    m_password.fill(QLatin1Char('\0'));
    m_password.clear();
    if (m_abort == Abort::None && reply->isOpen()) {
        m_body += reply->read(m_replyMaxBytes + 1 - m_body.size());
        if (m_body.size() > m_replyMaxBytes) {
            m_abort = Abort::TooLarge;
        }
    }

    int replyCode = int(reply->error());
    int response = RESPONSE_SUCCESS;
    QString message = reply->errorString();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (m_abort == Abort::Deadline || (replyCode == QNetworkReply::OperationCanceledError && m_abort == Abort::None)) {
        replyCode = QNetworkReply::TimeoutError;
        message = tr("The printer did not answer in time.");
    } else if (m_abort == Abort::TooLarge) {
        replyCode = QNetworkReply::ProtocolFailure;
        message = tr("The printer's answer is too long.");
    } else if ((replyCode == QNetworkReply::NoError || replyCode == QNetworkReply::ContentReSendError) && status >= 300
               && status < 400) {
        // A redirect is never followed: the printer's own page must answer.
        // (For 307 and 308 the HTTP client asks to post the file again
        // first; the refusal ends the reply.)
        replyCode = QNetworkReply::NoError;
        response = RESPONSE_ACCESS;
        message = tr("Access Error");
    } else if (IsUnreadableAnswer(replyCode)) {
        message = GetErrorData(17).message + tr("The printer's answer could not be read.");
    } else if (replyCode == QNetworkReply::AuthenticationRequiredError) {
        response = RESPONSE_AUTHENTICATION;
        message = tr("Authenticator Error");
    } else if (replyCode == QNetworkReply::NoError) {
        response = EvaluatePage(m_body);
        switch (response) {
        case RESPONSE_WRITE_FAILED:
            message = tr("Failed to write data.");
            break;
        case RESPONSE_TOO_LARGE:
            message = tr("Data size is too large.");
            break;
        case RESPONSE_CHARACTERS:
            message = tr("Cannot insert characters.");
            break;
        case RESPONSE_LIMIT:
            message = tr("Exceeded the limit of registration data.");
            break;
        case RESPONSE_ACCESS:
            message = tr("Access Error");
            break;
        default:
            break;
        }
    }
    m_body.clear();
    reply->deleteLater();
    emit Finished(replyCode, response, message);
}
