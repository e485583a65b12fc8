// Source text of the script compiler: where a text came from, the text itself with its rows,
// and positions in it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "services/i18n.hpp"

namespace OZT {

using ustring = wq::i18n::ustring;

// Where a text comes from: a file, or a fixed text naming a place in the host (a default path)
// with a buffer id that tells the texts made there apart.
class ResourcePath {
public:
    ResourcePath() = default;
    // A default path: the text, and no buffer id until one is set.
    static ResourcePath getDefault(const ustring& aText);
    static ResourcePath getDefault(const wchar_t* aText);
    static ResourcePath fromFile(const std::string& aPath);

    void setBufferId(uint32_t aId)
    {
        fBufferId = aId;
        fHasBufferId = true;
    }
    bool hasBufferId() const { return fHasBufferId; }
    uint32_t bufferId() const { return fBufferId; }
    bool isFile() const { return fIsFile; }
    // A file: its path. A default path: its text, followed by "#" and the buffer id when one is
    // set ("oztinterface/codercallback.cpp:compileAlgorithm#3").
    ustring text() const;

private:
    ustring fText;
    bool fIsFile = false;
    bool fHasBufferId = false;
    uint32_t fBufferId = 0;
};

// A text and its path. Positions are offsets in UTF-16 code units from the start of the text.
class TextBuffer {
public:
    TextBuffer(const ResourcePath& aPath, ustring aText);

    const ResourcePath& resourcePath() const { return fPath; }
    // The path text (ResourcePath::text).
    ustring getPath() const { return fPath.text(); }
    const ustring& text() const { return fText; }
    uint32_t size() const { return static_cast<uint32_t>(fText.size()); }

    // Row and column of a position, both counted from 1; a column counts code units, a tab
    // counts one. A position past the end maps to the position just after the last character.
    void mapPos2RowCol(uint32_t aPos, int& aRow, int& aColumn) const;
    // The text of a row (1-based) without its line break; empty for a row that does not exist.
    ustring rowText(int aRow) const;

private:
    ResourcePath fPath;
    ustring fText;
    std::vector<uint32_t> fRowStarts;
};

// A position in a buffer.
class Location {
public:
    Location() = default;
    Location(const TextBuffer* aBuffer, uint32_t aPos) : fBuffer(aBuffer), fPos(aPos) {}
    // Never null for a location that the compiler reports.
    const TextBuffer* getBuffer() const { return fBuffer; }
    uint32_t getPos() const { return fPos; }

private:
    const TextBuffer* fBuffer = nullptr;
    uint32_t fPos = 0;
};

}  // namespace OZT
