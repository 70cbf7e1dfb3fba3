#include "cddb/cddbConnection.h"

#include "cd/discToc.h"
#include "cddb/cddbProtocol.h"
#include "cddb/discId.h"
#include "core/report.h"

#include <QCoreApplication>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kReplySize = 512;
constexpr std::size_t kProtoReplySize = 128;
constexpr std::size_t kSiteLineSize = 1024;
// Level 6 speaks UTF-8, 5 adds DYEAR and DGENRE to the records.
constexpr int kFirstLevel = 6;

// Shows what a judgement asks for, with the server's text as an argument,
// never as the format; the judgement's result.
int reported(const char *line, const cddb::Verdict &verdict, int protocolLevel)
{
    switch (verdict.notice) {
    case cddb::Notice::None:
        break;
    case cddb::Notice::Error:
        showError(QCoreApplication::translate("CddbConnection", "CDDB Error: %1")
                      .arg(report::text(cddb::replyText(line, protocolLevel).c_str())));
        break;
    case cddb::Notice::Warning:
        showError(QCoreApplication::translate("CddbConnection", "CDDB Warning: %1")
                      .arg(report::text(cddb::replyText(line, protocolLevel).c_str())));
        break;
    case cddb::Notice::UnknownReply:
        showError(QCoreApplication::translate("CddbConnection", "CDDB Error: Unknown reply"));
        break;
    }
    return verdict.result;
}

int sendText(CddbConnection &connection, const std::string &command)
{
    return connection.sendCommand(command.data(), command.size());
}

} // namespace

CddbConnection::CddbConnection() = default;

CddbConnection::~CddbConnection()
{
    clearDiscInfo();
    closeTransport();
}

int CddbConnection::connect(const char *host, int port)
{
    if (http)
        closeTransport();
    return TcpConnection::connect(host, port);
}

void CddbConnection::copyHttpState()
{
    const TcpConnection &transport = http->tcp();
    connected = transport.connected;
    socketError = transport.socketError;
    resolverError = transport.resolverError;
    timedOut = transport.timedOut;
}

char *CddbConnection::exchange(const std::string &command, char *line, std::size_t size)
{
    for (;;) {
        if (sendText(*this, command) < 1)
            return nullptr;
        if (!readWholeLine(line, size))
            return nullptr;
        // Over HTTP the level travels with every request: a server that
        // refuses it is asked the same again one level lower.
        if (!http || !cddb::refusesLevel(line) || protocolLevel <= 1)
            return line;
        --protocolLevel;
    }
}

CddbConnection::DataLine CddbConnection::readLongDataLine(std::string &line, std::size_t room)
{
    line.clear();
    if (!inMultiLine)
        return DataLine::End;
    char piece[kReplySize];
    for (;;) {
        const char *got = readReplyLine(piece, sizeof piece);
        if (!got || got[0] == '\0') {
            // A failed receive, or the server gone: what came of the line
            // is the last of the list, which ends incomplete.
            inMultiLine = 0;
            if (line.empty())
                return DataLine::End;
            break;
        }
        line += got;
        if (line.size() > room)
            return DataLine::TooLong;
        if (line.back() == '\n')
            break;
    }
    if (line.front() == '.') {
        inMultiLine = 0;
        listEnded_ = true;
        return DataLine::End;
    }
    return DataLine::Line;
}

int CddbConnection::sendCommand(const char *command, std::size_t length)
{
    if (!http)
        return send(command, length);
    const int result = http->sendCommand(*this, command, length);
    copyHttpState();
    return result;
}

char *CddbConnection::readReplyLine(char *buffer, std::size_t size)
{
    if (!http)
        return readLine(buffer, size);
    char *line = http->readBodyLine(buffer, size);
    copyHttpState();
    return line;
}

char *CddbConnection::readWholeLine(char *buffer, std::size_t size)
{
    char *line = readReplyLine(buffer, size);
    if (!line)
        return nullptr;
    std::size_t length = std::strlen(line);
    bool complete = length < size - 1 || length == 0 || line[length - 1] == '\n';
    while (!complete) {
        // A line longer than the buffer: its rest is not another line. A
        // line longer than a whole record may be is no CDDB reply: the
        // server is left, whatever it still sends.
        if (length > cddb::kMaxRecordBytes) {
            lineTooLong = 1;
            closeTransport();
            connected = 0;
            return nullptr;
        }
        char rest[kReplySize];
        if (!readReplyLine(rest, sizeof rest))
            return nullptr;
        const std::size_t restLength = std::strlen(rest);
        length += restLength;
        complete = restLength < sizeof rest - 1 || rest[restLength - 1] == '\n';
    }
    return line;
}

char *CddbConnection::readDataLine(char *buffer, std::size_t size)
{
    if (!inMultiLine)
        return nullptr;
    char *line = readWholeLine(buffer, size);
    if (!line || line[0] == '\0') {
        // A failed receive, or the server gone before the "." line: the list
        // ends here, incomplete.
        inMultiLine = 0;
        return nullptr;
    }
    if (line[0] == '.') {
        inMultiLine = 0;
        listEnded_ = true;
        return nullptr;
    }
    return line;
}

int CddbConnection::classifyReply(const char *line)
{
    return reported(line, cddb::classifyReply(line), protocolLevel);
}

int CddbConnection::readBanner()
{
    inMultiLine = 0;
    if (http)
        return 1; // an HTTP server sends no greeting
    char line[kReplySize];
    if (!readWholeLine(line, sizeof line))
        return 0;
    return reported(line, cddb::judgeBanner(line), protocolLevel);
}

int CddbConnection::negotiateProtocol()
{
    protocolLevel = kFirstLevel;
    if (http)
        return 1; // the level goes with every request ("proto=")
    for (;;) {
        char line[kProtoReplySize];
        if (!exchange(cddb::protoCommand(protocolLevel), line, sizeof line))
            return 0;
        // Level 1 is the lowest there is: a server refusing it too is left
        // at 1, and the commands that follow tell whether it talks at all.
        if (!cddb::refusesLevel(line) || protocolLevel == 1)
            return 1;
        --protocolLevel;
    }
}

int CddbConnection::hello(const char *user, const char *host)
{
    inMultiLine = 0;
    if (http) {
        // Over HTTP the hello and the level travel with every request: no
        // request is made here.
        helloUser = user ? user : "";
        helloHost = host ? host : "";
        return negotiateProtocol();
    }
    if (!negotiateProtocol())
        return 0;
    char line[kReplySize];
    if (!exchange(cddb::helloCommand(user ? user : "", host ? host : ""), line, sizeof line))
        return 0;
    return reported(line, cddb::judgeHello(line), protocolLevel);
}

int CddbConnection::query(const DiscToc &toc, CddbMatch &match)
{
    inMultiLine = 0;
    std::vector<std::uint32_t> offsets;
    for (int i = 0; i < toc.trackCount(); ++i)
        offsets.push_back(trackFrameOffset(toc, i));
    char line[kReplySize];
    if (!exchange(cddb::queryCommand(computeDiscId(toc), offsets, discTotalSeconds(toc)), line, sizeof line))
        return 0;
    const cddb::Verdict verdict = cddb::judgeQuery(line);
    if (cddb::replyDigit(line, 0) == '2' && cddb::replyDigit(line, 2) == '0' && !verdict.listFollows)
        match = cddb::parseMatch(std::strlen(line) > 4 ? line + 4 : "", protocolLevel);
    if (verdict.listFollows) {
        inMultiLine = 1;
        listEnded_ = false;
    }
    return reported(line, verdict, protocolLevel);
}

int CddbConnection::readMatchLine(CddbMatch &match)
{
    char line[kReplySize];
    if (!readDataLine(line, sizeof line))
        return 0;
    match = cddb::parseMatch(line, protocolLevel);
    return 1;
}

int CddbConnection::readDisc(const char *category, std::uint32_t discId)
{
    inMultiLine = 0;
    char line[kReplySize];
    if (!exchange(cddb::readCommand(category ? category : "", discId), line, sizeof line))
        return 0;
    const cddb::ReadVerdict verdict = cddb::judgeRead(line);
    if (verdict.clearsDisc)
        clearDiscInfo();
    if (!verdict.verdict.listFollows)
        return reported(line, verdict.verdict, protocolLevel);

    inMultiLine = 1;
    listEnded_ = false;
    cddb::RecordReader record(protocolLevel);
    std::string recordLine;
    bool tooLarge = false;
    for (;;) {
        const DataLine got = readLongDataLine(recordLine, cddb::kMaxRecordBytes);
        if (got == DataLine::End)
            break;
        if (got == DataLine::TooLong || !record.addLine(recordLine)) {
            tooLarge = true;
            break;
        }
    }
    disc = record.disc();
    if (tooLarge) {
        // The rest is not read: this server is done with.
        inMultiLine = 0;
        closeTransport();
        showError(QCoreApplication::translate("CddbConnection", "CDDB Error: Record larger than 1 MiB"));
        return 0;
    }
    if (listEnded_)
        return 1;
    // A failed receive has been reported (or was a cancel or a timeout); a
    // server that hung up half-way has not.
    if (socketError == 0)
        showError(QCoreApplication::translate("CddbConnection", "CDDB Error: Incomplete reply"));
    return 0;
}

int CddbConnection::requestSites()
{
    inMultiLine = 0;
    char line[kReplySize];
    if (!exchange("sites\n", line, sizeof line))
        return 0;
    const cddb::Verdict verdict = cddb::judgeSites(line);
    if (verdict.listFollows) {
        inMultiLine = 1;
        listEnded_ = false;
    }
    return reported(line, verdict, protocolLevel);
}

int CddbConnection::readSiteLine(std::string &entry)
{
    char line[kSiteLineSize];
    while (readDataLine(line, sizeof line)) {
        std::string text;
        const int result = cddb::parseSiteLine(line, protocolLevel, text);
        if (result <= 0)
            continue; // no server for the lists: the next site
        entry = text;
        return result;
    }
    return 0;
}

void CddbConnection::clearDiscInfo()
{
    disc = DiscInfo{};
}

int CddbConnection::openHttp(const char *serverUrl, const char *proxyUrl, const char *script)
{
    closeTransport();
    scriptPath = script ? script : "";
    http = openHttpTransport(*this, serverUrl ? serverUrl : "", proxyUrl ? proxyUrl : "");
    if (!http) {
        connected = 0;
        return 0;
    }
    copyHttpState();
    return connected;
}

void CddbConnection::closeTransport()
{
    if (!http) {
        close();
        return;
    }
    http->tcp().close();
    copyHttpState();
    http.reset();
}
