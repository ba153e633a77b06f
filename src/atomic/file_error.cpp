/*
 * Builds the text of a file error: the system's message for an errno value, and the whole cause
 * chain joined outermost first.
 */
#include "src/atomic/file_error.h"

#include <cstring>

namespace tn::atomic {

FileError FileError::os(int error_number)
{
    return FileError(std::string(std::strerror(error_number)) + " (os error " + std::to_string(error_number) + ")");
}

std::string FileError::chain_text() const
{
    std::string text = m_message;
    // Follows cause links until a null one; an error without a cause gives only its own message.
    for (const FileError* cause = m_cause.get(); cause; cause = cause->m_cause.get())
        text += ": " + cause->m_message;
    return text;
}

} // namespace tn::atomic
