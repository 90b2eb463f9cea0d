/*
 * Lists the dynamic exports of a 64-bit ELF shared object through bounds-checked reads of its
 * bytes. The file is loaded whole; the header must carry the ELF magic, the 64-bit class and a
 * section entry size equal to Elf64_Shdr. Each SHT_DYNSYM section is then walked symbol by symbol,
 * with names taken from the string table that its sh_link names.
 */
#include "ElfExports.h"

#include <elf.h>

#include <cstring>

namespace
{
    // A copy of a structure at an offset of the file, or false if it does not fit.
    template <typename T>
    bool readAt (const juce::MemoryBlock& file, size_t offset, T& value)
    {
        // Testing the offset first keeps getSize() - offset from wrapping around when the offset
        // lies past the end.
        if (offset > file.getSize() || file.getSize() - offset < sizeof (T))
            return false;

        std::memcpy (&value, static_cast<const char*> (file.getData()) + offset, sizeof (T));
        return true;
    }

    bool readSection (const juce::MemoryBlock& file, const Elf64_Ehdr& header, size_t index, Elf64_Shdr& section)
    {
        // The stride is e_shentsize, which readElfExports accepts only when it equals sizeof
        // (Elf64_Shdr).
        return index < header.e_shnum && readAt (file, (size_t) header.e_shoff + index * header.e_shentsize, section);
    }
}

juce::StringArray readElfExports (const juce::File& sharedObject)
{
    juce::MemoryBlock file;
    juce::StringArray names;
    Elf64_Ehdr header {};

    if (! sharedObject.loadFileAsData (file) || ! readAt (file, 0, header)
        || std::memcmp (header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64
        || header.e_shentsize != sizeof (Elf64_Shdr))
        return names;

    for (size_t index = 0; index < header.e_shnum; ++index)
    {
        Elf64_Shdr symbols {}, strings {};

        if (! readSection (file, header, index, symbols) || symbols.sh_type != SHT_DYNSYM
            || ! readSection (file, header, symbols.sh_link, strings))
            continue;

        for (size_t offset = 0; offset + sizeof (Elf64_Sym) <= symbols.sh_size; offset += sizeof (Elf64_Sym))
        {
            Elf64_Sym symbol {};

            // A name offset outside the string table is skipped rather than read.
            if (! readAt (file, (size_t) symbols.sh_offset + offset, symbol) || symbol.st_name >= strings.sh_size)
                continue;

            const auto binding = ELF64_ST_BIND (symbol.st_info);

            // Only defined symbols with global or weak binding and default visibility are kept.
            if (symbol.st_shndx == SHN_UNDEF || (binding != STB_GLOBAL && binding != STB_WEAK)
                || ELF64_ST_VISIBILITY (symbol.st_other) != STV_DEFAULT)
                continue;

            const auto* name = static_cast<const char*> (file.getData()) + strings.sh_offset + symbol.st_name;
            // strnlen stops at the end of the string table, so an unterminated name is cut there.
            names.add (juce::String (juce::CharPointer_UTF8 (name), strnlen (name, strings.sh_size - symbol.st_name)));
        }
    }

    names.sort (false);
    return names;
}
