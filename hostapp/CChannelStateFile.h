// Where the host keeps the channel's state between runs: the block GetState hands out, in a
// small text file of the prefix, read back for SetState at the next start.
//
//   kovhost channel state
//   bytes 2a000000
//
// The file is replaced in one step (a crash leaves the old one or the new one). A file that is
// not exactly this shape is broken: it is ignored and replaced at the next save.
#pragma once

#include <optional>
#include <string>
#include <vector>

class CChannelStateFile {
public:
    // Blocks longer than this are not the channel's: such a file counts as broken.
    static constexpr std::size_t kMaxBytes = 4096;

    explicit CChannelStateFile(std::string path) : m_path(std::move(path)) {}
    // <prefix>/kovhost/channel.state.
    static std::string DefaultPath();

    const std::string& Path() const { return m_path; }

    struct Loaded {
        std::optional<std::vector<unsigned char>> bytes; // nothing: no state to give back
        std::string problem;                             // why the file was ignored, if it was
    };
    // No file is no state and no problem.
    Loaded Load() const;
    // False (and a reason) when the file cannot be written.
    bool Save(const std::vector<unsigned char>& bytes, std::string* error) const;

    // The file's text for a block, and the block of a file's text (nothing: broken, with why).
    static std::string Format(const std::vector<unsigned char>& bytes);
    static std::optional<std::vector<unsigned char>> Parse(const std::string& text,
                                                           std::string* problem);

private:
    std::string m_path;
};
