// Black and white for the code readers: each pixel against the level of its neighbourhood.
#pragma once

#include "decoder/LumImage.h"

#include <cstdint>
#include <vector>

// The levels of an image's blocks of 4 x 4 pixels, from which its black-and-white copies are made.
// A block's level is the mean of the blocks with contrast within 16 pixels of it; a block without
// any takes the nearest level in its row, or the nearest row's.
class BlockLevels {
public:
    // The image must outlive this.
    explicit BlockLevels(const LumImage& image);

    // The smallest area that holds every block with contrast, with room for a quiet zone around
    // it; empty where the image is flat throughout and so holds no code.
    Area Contrast() const;

    // The areas dense with contrast, as a code of small modules is (nearly every block holds an
    // edge between modules), each with room for a quiet zone; those that touch are one.
    std::vector<Area> DenseAreas() const;

    // The area in black and white: 0 where a pixel is darker than its level (lighter, for
    // LightOnDark, as if the image were inverted), 255 elsewhere. A block without contrast of its
    // own is one colour: dark only where it is clearly darker than its level, so that the inside
    // of a large module stays dark and a plain background next to a code stays as light as a
    // quiet zone.
    LumImage Binarized(const Area& area, Polarity polarity = Polarity::DarkOnLight) const;

private:
    void Measure(int first, int end);
    void ComputeLevels(int first, int end);
    void RowSums(int row, std::int16_t* sums, std::int16_t* counts) const;
    void FillEmptyRows();
    void SpreadMargins(int first, int end);
    void WriteRow(int row, const Area& area, Polarity polarity, LumImage& binary) const;
    std::size_t Index(int column, int row) const {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(m_columns) +
               static_cast<std::size_t>(column);
    }

    const LumImage& m_image;
    int m_columns;
    int m_rows;
    // Written in full before they are read: their pages are first touched by the threads that
    // write them. The mean of the 8 x 8 pixels from the block's corner where they have contrast,
    // else -1.
    std::vector<std::int16_t, UninitialisedAllocator<std::int16_t>> m_mean;
    // Whether the block's own pixels have contrast, not only the 8 x 8 from its corner.
    std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>> m_sharp;
    std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>> m_plain; // every block's mean
    // How much darker than its level a block without contrast of its own must be to be dark.
    std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>> m_margin;
    std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>> m_across; // for m_margin
    std::vector<std::int16_t, UninitialisedAllocator<std::int16_t>> m_level;
};
