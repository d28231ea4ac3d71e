#include "jingle_writer.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace wf::art {

namespace {

constexpr int SAMPLE_RATE = 22050;

struct Note {
    double frequency;  // Hz
    double start;      // seconds
    double length;     // seconds
};

// C major arpeggio up to the octave, the last note held: about 1.4 s in all.
const Note NOTES[] = {
    {523.25, 0.00, 0.30},
    {659.26, 0.15, 0.30},
    {783.99, 0.30, 0.30},
    {1046.50, 0.45, 0.95},
};

void putLittleEndian(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

void writeJingle(const std::filesystem::path& file) {
    const double total = 1.45;
    const size_t count = static_cast<size_t>(total * SAMPLE_RATE);
    std::vector<double> mix(count, 0.0);
    const double pi = std::acos(-1.0);
    for (const Note& note : NOTES) {
        const size_t first = static_cast<size_t>(note.start * SAMPLE_RATE);
        const size_t length = static_cast<size_t>(note.length * SAMPLE_RATE);
        for (size_t i = 0; i < length && first + i < count; ++i) {
            const double t = static_cast<double>(i) / SAMPLE_RATE;
            // A quick rise and an exponential fall, with a quiet octave above for a bell's shimmer.
            const double envelope = std::min(1.0, t / 0.01) * std::exp(-4.0 * t / note.length);
            const double tone =
                std::sin(2 * pi * note.frequency * t) + 0.3 * std::sin(4 * pi * note.frequency * t);
            mix[first + i] += 0.3 * envelope * tone;
        }
    }

    std::string data;
    data.reserve(count * 2);
    for (double v : mix) {
        const double clipped = std::max(-1.0, std::min(1.0, v));
        putLittleEndian(data, static_cast<uint16_t>(static_cast<int16_t>(std::lround(clipped * 32767))), 2);
    }
    std::string wav = "RIFF";
    putLittleEndian(wav, static_cast<uint32_t>(36 + data.size()), 4);
    wav += "WAVEfmt ";
    putLittleEndian(wav, 16, 4);               // format chunk size
    putLittleEndian(wav, 1, 2);                // PCM
    putLittleEndian(wav, 1, 2);                // mono
    putLittleEndian(wav, SAMPLE_RATE, 4);      // sample rate
    putLittleEndian(wav, SAMPLE_RATE * 2, 4);  // bytes per second
    putLittleEndian(wav, 2, 2);                // bytes per frame
    putLittleEndian(wav, 16, 2);               // bits per sample
    wav += "data";
    putLittleEndian(wav, static_cast<uint32_t>(data.size()), 4);
    wav += data;

    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << wav;
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}

}  // namespace wf::art
