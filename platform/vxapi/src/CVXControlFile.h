#ifndef CVXCONTROLFILE_H
#define CVXCONTROLFILE_H

#include <string>
#include <vector>

// The demo mode's control file: a text file that a person appends commands to, one per line.  Each call
// of Take() returns the complete lines added since the last call.  A file that shrank (emptied by hand)
// is read again from its start; a file that does not exist yet is waited for.
class CVXControlFile
{
public:
    void SetPath(const std::string& path);
    const std::string& Path() const { return m_path; }
    bool IsOn() const { return !m_path.empty(); }
    std::vector<std::string> Take();

private:
    std::string m_path;
    long long m_offset = 0;
};

#endif
