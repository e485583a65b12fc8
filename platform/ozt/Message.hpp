// Messages of the script compiler and the exception that ends a compilation step.
#pragma once

#include <exception>
#include <string>

#include "ozt/TextBuffer.hpp"

namespace CG {
class StringBuffer;
}

namespace OZT {

// Kinds of messages. Errors (2) and internal errors (3) end the compilation step they occur in;
// notes and warnings do not.
enum MessageKind : int { MSG_NOTE = 0, MSG_WARNING = 1, MSG_ERROR = 2, MSG_INTERNAL_ERROR = 3 };

// One message: its kind, where it is, a code naming what went wrong ("parse:unexpected",
// "check:type", ...) and a text for people.
class Message {
public:
    Message(MessageKind aKind, const Location& aLocation, std::string aCode, std::string aText);

    MessageKind getKind() const { return fKind; }
    // The buffer of the location lives as long as the compiler object keeps its buffers (until
    // forget_specializations); row, column and path below are kept with the message.
    const Location& getLocation() const { return fLocation; }
    const std::string& getCode() const { return fCode; }
    const std::string& getText() const { return fText; }
    // Row and column of the message's position (1-based), 0 when it has no buffer.
    int row() const { return fRow; }
    int column() const { return fColumn; }
    // The buffer's path as narrow text; empty without a buffer.
    const std::string& path() const { return fPath; }

    // Appends "<code>: <text>" to the buffer.
    void messageLCP(CG::StringBuffer& aOut) const;

private:
    MessageKind fKind;
    Location fLocation;
    std::string fCode;
    std::string fText;
    int fRow = 0;
    int fColumn = 0;
    std::string fPath;
};

// Ends a compilation step: after an error message that report_message let return, or for a
// fault of the compiler's own (a step limit reached, an API call out of order). The compiler
// object stays usable for the next session.
class FatalException : public std::exception {
public:
    explicit FatalException(std::string aWhat) : fWhat(std::move(aWhat)) {}
    ~FatalException() override;
    const char* what() const noexcept override { return fWhat.c_str(); }

private:
    std::string fWhat;
};

}  // namespace OZT
