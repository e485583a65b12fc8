// Messages.
#include "ozt/Message.hpp"

#include "qxir/StringBuffer.hpp"

namespace OZT {

// Builds a message and, when its location has a buffer, copies row, column and path out of that
// buffer at once, so reading them later does not depend on the buffer.
Message::Message(MessageKind aKind, const Location& aLocation, std::string aCode, std::string aText)
    : fKind(aKind), fLocation(aLocation), fCode(std::move(aCode)), fText(std::move(aText))
{
    if (const TextBuffer* b = fLocation.getBuffer()) {
        b->mapPos2RowCol(fLocation.getPos(), fRow, fColumn);
        fPath = wq::i18n::to_string(b->getPath());
    }
}

void Message::messageLCP(CG::StringBuffer& aOut) const
{
    aOut.append(fCode);
    aOut.append(": ");
    aOut.append(fText);
}

FatalException::~FatalException() = default;

}  // namespace OZT
