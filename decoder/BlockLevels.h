// Black and white for the code readers: each pixel against the level of its neighbourhood.
#pragma once

#include "decoder/LumImage.h"

#include <cstdint>
#include <vector>

// The levels of an image's square blocks of pixels, from which its black-and-white copies are
// made. A block's level is the mean of the blocks with contrast within some 16 pixels of it; a
// block without any takes a neighbour's.
class BlockLevels {
public:
    // block: the side of the blocks, 4; or 2, which follows modules of one or two pixels more
    // closely. The image must outlive this.
    explicit BlockLevels(const LumImage& image, int block = 4);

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
    void MeasureRow(int row);
    void ComputeLevels();
    void RowSums(int row, std::int16_t* sums, std::int16_t* counts) const;
    void FillUnknownLevels();
    void WriteRow(int row, const Area& area, Polarity polarity, LumImage& binary) const;
    std::size_t Index(int column, int row) const {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(m_columns) +
               static_cast<std::size_t>(column);
    }

    const LumImage& m_image;
    int m_block;
    int m_reach; // blocks on each side whose means make a block's level
    int m_columns;
    int m_rows;
    // Written in full before they are read: their pages are first touched by the threads that
    // write them.
    std::vector<std::int16_t, UninitialisedAllocator<std::int16_t>> m_mean; // -1 for a flat block
    std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>> m_plain; // every block's mean
    std::vector<std::int16_t, UninitialisedAllocator<std::int16_t>> m_level;
};
