#include "cddb/cddbConnection.h"

#include "core/report.h"
#include "cd/discToc.h"
#include "cddb/cddbProtocol.h"
#include "cddb/discId.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kReplySize = 512;
constexpr std::size_t kProtoReplySize = 128;
constexpr std::size_t kSiteLineSize = 1024;
constexpr int kFirstLevel = 4;

// Shows what a judgement asks for, with the server's text as an argument,
// never as the format; the judgement's result.
int reported(const char *line, const cddb::Verdict &verdict, int protocolLevel)
{
    switch (verdict.notice) {
    case cddb::Notice::None:
        break;
    case cddb::Notice::Error:
        showError("CDDB Error: %s", cddb::replyText(line, protocolLevel).c_str());
        break;
    case cddb::Notice::Warning:
        showError("CDDB Warning: %s", cddb::replyText(line, protocolLevel).c_str());
        break;
    case cddb::Notice::UnknownReply:
        showError("CDDB Error: Unknown reply");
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
    const std::size_t length = std::strlen(line);
    bool complete = length < size - 1 || length == 0 || line[length - 1] == '\n';
    while (!complete) {
        // A line longer than the buffer: its rest is not another line.
        char rest[kReplySize];
        if (!readReplyLine(rest, sizeof rest))
            return nullptr;
        const std::size_t restLength = std::strlen(rest);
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

void CddbConnection::drainList()
{
    char line[kSiteLineSize];
    while (readDataLine(line, sizeof line)) {
    }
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
    for (;;) {
        if (sendText(*this, cddb::protoCommand(protocolLevel)) < 1)
            return 0;
        char line[kProtoReplySize];
        if (!readWholeLine(line, sizeof line))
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
        // Over HTTP the hello travels with every request.
        helloUser = user ? user : "";
        helloHost = host ? host : "";
        return negotiateProtocol();
    }
    if (!negotiateProtocol())
        return 0;
    if (sendText(*this, cddb::helloCommand(user ? user : "", host ? host : "")) < 1)
        return 0;
    char line[kReplySize];
    if (!readWholeLine(line, sizeof line))
        return 0;
    return reported(line, cddb::judgeHello(line), protocolLevel);
}

int CddbConnection::query(const DiscToc &toc, CddbMatch &match)
{
    inMultiLine = 0;
    std::vector<std::uint32_t> offsets;
    for (int i = 0; i < toc.trackCount(); ++i)
        offsets.push_back(trackFrameOffset(toc, i));
    if (sendText(*this, cddb::queryCommand(computeDiscId(toc), offsets, discLengthSeconds(toc))) < 1)
        return 0;
    char line[kReplySize];
    if (!readWholeLine(line, sizeof line))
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
    if (sendText(*this, cddb::readCommand(category ? category : "", discId)) < 1)
        return 0;
    char line[kReplySize];
    if (!readWholeLine(line, sizeof line))
        return 0;
    const cddb::ReadVerdict verdict = cddb::judgeRead(line);
    if (verdict.clearsDisc)
        clearDiscInfo();
    if (!verdict.verdict.listFollows)
        return reported(line, verdict.verdict, protocolLevel);

    inMultiLine = 1;
    listEnded_ = false;
    char recordLine[kReplySize];
    while (readDataLine(recordLine, sizeof recordLine))
        cddb::addRecordLine(recordLine, protocolLevel, disc);
    if (listEnded_)
        return 1;
    // A failed receive has been reported (or was a cancel); a server that
    // hung up half-way has not.
    if (socketError == 0)
        showError("CDDB Error: Incomplete reply");
    return 0;
}

int CddbConnection::requestSites()
{
    inMultiLine = 0;
    if (sendText(*this, "sites\n") < 1)
        return 0;
    char line[kReplySize];
    if (!readWholeLine(line, sizeof line))
        return 0;
    const cddb::Verdict verdict = cddb::judgeSites(line);
    if (verdict.listFollows) {
        inMultiLine = 1;
        listEnded_ = false;
    }
    return reported(line, verdict, protocolLevel);
}

int CddbConnection::readSiteLine(FixedText<512> &entry)
{
    char line[kSiteLineSize];
    while (readDataLine(line, sizeof line)) {
        std::string text;
        const int result = cddb::parseSiteLine(line, protocolLevel, text);
        if (result < 0)
            continue; // no entry that fits: the next site
        if (result == 0) {
            // A site of another kind ends the list; its rest is read so the
            // next reply starts where it should.
            drainList();
            return 0;
        }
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
