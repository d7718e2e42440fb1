#pragma once
// The top-level boxes of a QuickTime or MPEG-4 file, read from their headers alone, and
// the repair of a fragmented movie whose last fragment was cut short.
//
// A fragmented movie is a run of whole boxes: 'ftyp', the index 'moov', then one 'moof'
// and its 'mdat' per fragment, and at the end an 'mfra'. A write that stops half-way (a
// full disk, a process killed inside a write) leaves a last box shorter than its header
// says, a header cut short, or zeros where a header should be. Readers take such a file
// for damaged as a whole; cut back to its last whole fragment, it plays up to there.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tavren {

struct MovieBox {
    std::string type;        // four characters, e.g. "moof"
    std::uint64_t offset = 0; // of its header in the file
    std::uint64_t size = 0;   // header included
    bool operator==(const MovieBox&) const = default;
};

// The file's top-level boxes in file order, as far as they are whole.
struct MovieBoxList {
    std::vector<MovieBox> boxes;
    // What follows the last whole box is torn: a header cut short, a size of zero or
    // beyond the end of the file.
    bool torn = false;
};

// Reads the headers of the top-level boxes only. Throws FileError when the file cannot be read.
MovieBoxList readMovieBoxes(const std::filesystem::path& movie);

// Where the file should end: after its last whole fragment (a 'moof' and the 'mdat' that
// follows it) when what comes after that is torn. None when every box is whole and every
// fragment complete, and when no whole fragment precedes the tear (nothing to keep).
// Throws FileError when the file cannot be read.
std::optional<std::uint64_t> wholeFragmentsEnd(const std::filesystem::path& movie);

// Where trimTornMovie keeps what it cut from `movie`: "<name>.torn-tail" beside it.
std::filesystem::path tornTailPath(const std::filesystem::path& movie);

// Cuts a torn fragmented movie back to its last whole fragment and keeps what it cut in
// tornTailPath(movie). The cut comes first, so that a full disk has the room for the copy;
// a copy that still cannot be written is logged and the movie stays cut. A torn part
// larger than a few fragments is no write cut short: such a file is left as it is.
// True when the movie was cut. Throws FileError when it cannot be read or cut.
bool trimTornMovie(const std::filesystem::path& movie);

} // namespace tavren
