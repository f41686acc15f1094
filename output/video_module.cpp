// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/video_module.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <vector>

namespace quarzblume {

namespace {

#if defined(__x86_64__)
constexpr Elf64_Half kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr Elf64_Half kMachine = EM_AARCH64;
#else
constexpr Elf64_Half kMachine = EM_NONE;  // any: the loader itself refuses another machine's
#endif

// Whether [offset, offset + length) lies within size bytes, without
// overflow whatever the values.
bool Within(std::uint64_t offset, std::uint64_t length, std::uint64_t size)
{
    return offset <= size && length <= size - offset;
}

// A table's span: count entries of entrySize from offset.
bool TableWithin(std::uint64_t offset, std::uint64_t count, std::uint64_t entrySize, std::uint64_t size)
{
    return count <= size / (entrySize ? entrySize : 1) && Within(offset, count * entrySize, size);
}

template <typename T>
T At(const std::uint8_t* bytes, std::uint64_t offset)
{
    T value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

// Whether the dynamic symbols hold a defined function named name.
bool ExportsFunction(const std::uint8_t* bytes, const Elf64_Ehdr& header, const char* name)
{
    const std::size_t nameLength = std::strlen(name);
    for (std::uint64_t s = 0; s < header.e_shnum; ++s) {
        const auto table = At<Elf64_Shdr>(bytes, header.e_shoff + s * sizeof(Elf64_Shdr));
        if (table.sh_type != SHT_DYNSYM || table.sh_entsize != sizeof(Elf64_Sym) || table.sh_link >= header.e_shnum)
            continue;
        const auto strings = At<Elf64_Shdr>(bytes, header.e_shoff + table.sh_link * sizeof(Elf64_Shdr));
        if (strings.sh_type != SHT_STRTAB) continue;
        // Both were checked to lie within the file.
        for (std::uint64_t k = 0; k < table.sh_size / sizeof(Elf64_Sym); ++k) {
            const auto symbol = At<Elf64_Sym>(bytes, table.sh_offset + k * sizeof(Elf64_Sym));
            if (symbol.st_shndx == SHN_UNDEF || ELF64_ST_TYPE(symbol.st_info) != STT_FUNC) continue;
            if (symbol.st_name > strings.sh_size || strings.sh_size - symbol.st_name <= nameLength) continue;
            const std::uint8_t* text = bytes + strings.sh_offset + symbol.st_name;
            if (std::memcmp(text, name, nameLength) == 0 && text[nameLength] == 0) return true;
        }
    }
    return false;
}

// The whole of the regular file open as fd, at most kMostModuleBytes.
ModuleProblem ReadModule(int fd, std::vector<std::uint8_t>& bytes, int& error)
{
    struct stat about;
    if (fstat(fd, &about) != 0) {
        error = errno;
        return ModuleProblem::Unreadable;
    }
    if (!S_ISREG(about.st_mode)) return ModuleProblem::NotRegular;
    if (std::uint64_t(about.st_size) > kMostModuleBytes) return ModuleProblem::TooLarge;
    bytes.resize(std::size_t(about.st_size) + 1);  // one more: a file that grows is seen to
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = errno;
            return ModuleProblem::Unreadable;
        }
        if (n == 0) break;
        got += std::size_t(n);
    }
    if (got > std::size_t(about.st_size)) return ModuleProblem::TooLarge;  // it grew while read: not to be trusted
    bytes.resize(got);
    return ModuleProblem::None;
}

// The bytes in sealed memory that nothing can change any more, for the
// loader to map; -1 when the system cannot make it.
int SealedCopy(const std::vector<std::uint8_t>& bytes)
{
    const int fd = memfd_create("quarzblume-video", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return -1;
    std::size_t put = 0;
    while (put < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + put, bytes.size() - put);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            close(fd);
            return -1;
        }
        put += std::size_t(n);
    }
    if (fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

ModuleProblem VideoModule::CheckImage(const std::uint8_t* bytes, std::uint64_t size)
{
    // The identification and the header's own fields first: a file too short
    // for them, or of another kind, is no module at all.
    if (size < EI_NIDENT || std::memcmp(bytes, ELFMAG, SELFMAG) != 0 || bytes[EI_CLASS] != ELFCLASS64)
        return ModuleProblem::NotElf;
    if (size < sizeof(Elf64_Ehdr)) return ModuleProblem::CutShort;
    const auto header = At<Elf64_Ehdr>(bytes, 0);
    const bool littleEndian = std::endian::native == std::endian::little;
    if (header.e_ident[EI_DATA] != (littleEndian ? ELFDATA2LSB : ELFDATA2MSB) || header.e_type != ET_DYN ||
        (kMachine != EM_NONE && header.e_machine != kMachine) || header.e_phentsize != sizeof(Elf64_Phdr) ||
        (header.e_shnum != 0 && header.e_shentsize != sizeof(Elf64_Shdr)))
        return ModuleProblem::NotElf;
    // Every table and every segment must lie within the file: the loader
    // maps the segments, and a page past the end faults when touched.
    if (!TableWithin(header.e_phoff, header.e_phnum, sizeof(Elf64_Phdr), size) ||
        !TableWithin(header.e_shoff, header.e_shnum, sizeof(Elf64_Shdr), size))
        return ModuleProblem::CutShort;
    bool loads = false;
    for (std::uint64_t p = 0; p < header.e_phnum; ++p) {
        const auto segment = At<Elf64_Phdr>(bytes, header.e_phoff + p * sizeof(Elf64_Phdr));
        if (!Within(segment.p_offset, segment.p_filesz, size)) return ModuleProblem::CutShort;
        loads = loads || segment.p_type == PT_LOAD;
    }
    if (!loads) return ModuleProblem::NotElf;
    for (std::uint64_t s = 0; s < header.e_shnum; ++s) {
        const auto section = At<Elf64_Shdr>(bytes, header.e_shoff + s * sizeof(Elf64_Shdr));
        if (section.sh_type != SHT_NOBITS && !Within(section.sh_offset, section.sh_size, size))
            return ModuleProblem::CutShort;
    }
    return ExportsFunction(bytes, header, kOpenVideoEncoderSymbol) ? ModuleProblem::None : ModuleProblem::NoEntry;
}

const VideoModule& VideoModule::Get()
{
    static const VideoModule module;
    return module;
}

VideoModule::VideoModule()
{
#ifndef QUARZBLUME_BUILT_VIDEO_MODULE
    state_.problem = ModuleProblem::NotBuilt;
    return;
#endif
    // Installed, in its library folder; in a build folder, in the output
    // folder beside the program's own. Nowhere else: no search path.
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        state_.problem = ModuleProblem::Unreadable;
        state_.error = errno;
        state_.file = "/proc/self/exe";
        return;
    }
    std::string folder(self, std::size_t(length));
    folder.erase(folder.rfind('/') + 1);
    state_.problem = ModuleProblem::Missing;
    for (const std::string& place :
         {folder + QUARZBLUME_VIDEO_MODULE_FROM_BINDIR, folder + "../output/" + kVideoModuleName}) {
        const std::string candidate = std::filesystem::path(place).lexically_normal().string();
        state_.lookedIn.push_back(candidate.substr(0, candidate.rfind('/') + 1));
        if (state_.file.empty()) state_.file = candidate;
        const int fd = ::open(candidate.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT) continue;
        state_.file = candidate;
        if (fd < 0) {
            state_.problem = ModuleProblem::Unreadable;
            state_.error = errno;
            return;
        }
        std::vector<std::uint8_t> bytes;
        state_.problem = ReadModule(fd, bytes, state_.error);
        close(fd);
        if (state_.problem == ModuleProblem::None) state_.problem = CheckImage(bytes.data(), bytes.size());
        if (state_.problem != ModuleProblem::None) return;
        const int sealed = SealedCopy(bytes);
        if (sealed < 0) {
            state_.problem = ModuleProblem::Unreadable;
            state_.error = errno;
            return;
        }
        const std::string mapped = "/proc/self/fd/" + std::to_string(sealed);
        void* handle = dlopen(mapped.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        close(sealed);  // the mapping stays
        if (!handle) {
            state_.problem = ModuleProblem::LoadFailed;
            const char* words = dlerror();
            state_.detail = words ? words : "";
            // The loader names the copy; the user knows the file.
            if (const auto at = state_.detail.find(mapped); at != std::string::npos)
                state_.detail.replace(at, mapped.size(), candidate);
            return;
        }
        open_ = reinterpret_cast<OpenVideoEncoder>(dlsym(handle, kOpenVideoEncoderSymbol));
        state_.problem = open_ ? ModuleProblem::None : ModuleProblem::NoEntry;
        return;
    }
}

}  // namespace quarzblume
