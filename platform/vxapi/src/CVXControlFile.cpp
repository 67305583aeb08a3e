#include "CVXControlFile.h"

#include <algorithm>
#include <fstream>

namespace {

// A person types a few commands; more than this per poll is not read at once.
const long long kMaxRead = 64 * 1024;

long long FileSize(const std::string& path)
{
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        return -1;
    return static_cast<long long>(file.tellg());
}

} // namespace

void CVXControlFile::SetPath(const std::string& path)
{
    m_path = path;
    // Only what is appended from now on counts.
    const long long size = m_path.empty() ? -1 : FileSize(m_path);
    m_offset = size > 0 ? size : 0;
}

std::vector<std::string> CVXControlFile::Take()
{
    std::vector<std::string> lines;
    if (m_path.empty())
        return lines;
    std::ifstream file(m_path, std::ios::binary | std::ios::ate);
    if (!file)
        return lines;
    const long long size = static_cast<long long>(file.tellg());
    if (size < m_offset)
        m_offset = 0;
    const long long length = std::min(size - m_offset, kMaxRead);
    if (length <= 0)
        return lines;
    std::string text(static_cast<size_t>(length), '\0');
    file.seekg(m_offset);
    file.read(&text[0], length);
    text.resize(static_cast<size_t>(file.gcount()));

    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    if (start == 0 && length == kMaxRead) {
        // One line longer than a read: skip it rather than wait for ever.
        start = text.size();
    }
    m_offset += static_cast<long long>(start);
    return lines;
}
