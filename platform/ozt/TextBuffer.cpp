// Paths, buffers and row-column mapping.
#include "ozt/TextBuffer.hpp"

#include <algorithm>
#include <string>

namespace OZT {

// Makes the paths that name a source text, and notes where each row starts once, when a buffer is
// built. Position lookup and row extraction both read those row starts, which stay valid because
// nothing changes the text afterwards. Offsets count from 0, rows and columns from 1.
ResourcePath ResourcePath::getDefault(const ustring& aText)
{
    ResourcePath p;
    p.fText = aText;
    return p;
}

ResourcePath ResourcePath::getDefault(const wchar_t* aText)
{
    ustring text;
    for (const wchar_t* c = aText; c != nullptr && *c != 0; ++c) {
        text.push_back(*c < 0x10000 ? static_cast<char16_t>(*c) : u'\uFFFD');
    }
    return getDefault(text);
}

ResourcePath ResourcePath::fromFile(const std::string& aPath)
{
    ResourcePath p;
    p.fText = wq::i18n::to_ustring(aPath);
    p.fIsFile = true;
    return p;
}

ustring ResourcePath::text() const
{
    if (fIsFile || !fHasBufferId) {
        return fText;
    }
    return fText + u"#" + wq::i18n::to_ustring(std::to_string(fBufferId));
}

TextBuffer::TextBuffer(const ResourcePath& aPath, ustring aText) : fPath(aPath), fText(std::move(aText))
{
    fRowStarts.push_back(0);
    for (uint32_t i = 0; i < fText.size(); ++i) {
        if (fText[i] == u'\n') {
            fRowStarts.push_back(i + 1);
        }
    }
}

void TextBuffer::mapPos2RowCol(uint32_t aPos, int& aRow, int& aColumn) const
{
    uint32_t pos = std::min(aPos, size());
    // The index of the first start beyond pos is the 1-based row. With starts 0 and 3, offset 3
    // gives row 2, column 1, and offset 2 gives row 1, column 3.
    auto it = std::upper_bound(fRowStarts.begin(), fRowStarts.end(), pos);
    size_t row = static_cast<size_t>(it - fRowStarts.begin());  // 1-based
    aRow = static_cast<int>(row);
    aColumn = static_cast<int>(pos - fRowStarts[row - 1]) + 1;
}

ustring TextBuffer::rowText(int aRow) const
{
    if (aRow < 1 || static_cast<size_t>(aRow) > fRowStarts.size()) {
        return ustring();
    }
    uint32_t begin = fRowStarts[static_cast<size_t>(aRow) - 1];
    uint32_t end = static_cast<size_t>(aRow) < fRowStarts.size() ? fRowStarts[static_cast<size_t>(aRow)] - 1 : size();
    // In a CRLF text the CR belongs to the line break, so it is cut off too.
    if (end > begin && fText[end - 1] == u'\r') {
        --end;
    }
    return fText.substr(begin, end - begin);
}

}  // namespace OZT
