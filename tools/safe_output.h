// An output file that appears only when it is complete: written under a
// temporary name in the destination folder and renamed into place at the
// end, so that a fault, an error or an interrupt leaves any earlier file
// of that name untouched and no partial file behind.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace quarzblume {

class SafeOutput {
public:
    // Null, with the reason in error, when no temporary file can be made.
    static std::unique_ptr<SafeOutput> Create(const std::string& path, std::string& error);
    ~SafeOutput();  // discards the file unless it was committed

    SafeOutput(const SafeOutput&) = delete;
    SafeOutput& operator=(const SafeOutput&) = delete;

    std::FILE* file() const { return file_; }
    // Flushes the data to disk and renames the file into place.
    bool commit(std::string& error);
    void discard();

private:
    SafeOutput(std::string path, std::string temporary, std::FILE* file);

    std::string path_;
    std::string temporary_;
    std::FILE* file_;
};

}  // namespace quarzblume
