// The interface sounds in the build's resource folder: each one the coordinator
// asks for by name is found, is a well-formed 16-bit 44.1 kHz AIFF file of the
// expected length, stays well below full scale and starts and ends in silence.
// The file is read by a small parser of its own here, apart from the generator.
#include "platform/resources/Resources.h"
#include "support/TestEnvironment.h"

#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QFile>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct Aiff {
    int channels = 0;
    int bits = 0;
    double rate = 0.0;
    uint32_t frames = 0;
    std::vector<int16_t> samples; // interleaved
};

uint32_t be16(const QByteArray& b, qsizetype at)
{
    return (uint32_t(uint8_t(b[at])) << 8) | uint8_t(b[at + 1]);
}

uint32_t be32(const QByteArray& b, qsizetype at) { return (be16(b, at) << 16) | be16(b, at + 2); }

// Parses the whole file; on a fault returns nothing and says why in `error`.
std::optional<Aiff> parseAiff(const QByteArray& b, std::string& error)
{
    if (b.size() < 12 || b.left(4) != "FORM" || b.mid(8, 4) != "AIFF") {
        error = "no FORM/AIFF header";
        return std::nullopt;
    }
    if (qsizetype(be32(b, 4)) + 8 != b.size()) {
        error = "FORM size " + std::to_string(be32(b, 4)) + " does not match file size " + std::to_string(b.size());
        return std::nullopt;
    }
    Aiff aiff;
    bool haveComm = false;
    qsizetype soundAt = -1;
    uint32_t soundSize = 0;
    qsizetype at = 12;
    while (at < b.size()) {
        if (at + 8 > b.size()) {
            error = "truncated chunk header";
            return std::nullopt;
        }
        const QByteArray id = b.mid(at, 4);
        const uint32_t size = be32(b, at + 4);
        const qsizetype body = at + 8;
        if (body + qsizetype(size) > b.size()) {
            error = "chunk " + id.toStdString() + " runs past the end";
            return std::nullopt;
        }
        if (id == "COMM") {
            if (haveComm || size != 18) {
                error = "bad or repeated COMM";
                return std::nullopt;
            }
            haveComm = true;
            aiff.channels = int(be16(b, body));
            aiff.frames = be32(b, body + 2);
            aiff.bits = int(be16(b, body + 6));
            const int exponent = int(be16(b, body + 8) & 0x7fff) - 16383;
            const uint64_t mantissa = (uint64_t(be32(b, body + 10)) << 32) | be32(b, body + 14);
            aiff.rate = std::ldexp(double(mantissa), exponent - 63);
        } else if (id == "SSND") {
            if (soundAt >= 0 || size < 8) {
                error = "bad or repeated SSND";
                return std::nullopt;
            }
            soundAt = body + 8 + qsizetype(be32(b, body));
            soundSize = size - 8 - be32(b, body);
        }
        at = body + qsizetype(size) + (size & 1);
    }
    if (at != b.size() || !haveComm || soundAt < 0) {
        error = "chunks do not fill the file, or COMM/SSND missing";
        return std::nullopt;
    }
    if (aiff.bits != 16 || aiff.channels < 1) {
        error = "not 16-bit PCM";
        return std::nullopt;
    }
    if (uint64_t(aiff.frames) * uint64_t(aiff.channels) * 2 != soundSize) {
        error = "SSND holds " + std::to_string(soundSize) + " bytes for " + std::to_string(aiff.frames) + " frames";
        return std::nullopt;
    }
    aiff.samples.resize(size_t(aiff.frames) * size_t(aiff.channels));
    for (size_t i = 0; i < aiff.samples.size(); ++i)
        aiff.samples[i] = int16_t(uint16_t(be16(b, soundAt + qsizetype(2 * i))));
    return aiff;
}

int peakOf(const std::vector<int16_t>& s, size_t from, size_t to)
{
    int peak = 0;
    for (size_t i = from; i < to && i < s.size(); ++i)
        peak = std::max(peak, std::abs(int(s[i])));
    return peak;
}

struct SoundCase {
    const char* name;
    double minSeconds;
    double maxSeconds;
};

void PrintTo(const SoundCase& sound, std::ostream* out) { *out << sound.name; }

// Names as the coordinator asks for them; lengths as an interface sound should
// be: a tick and a blip are brief, the chimes and the arpeggio take a moment.
const SoundCase kSounds[] = {
    {"defaultSound.aif", 0.05, 0.3},
    {"intro.aif", 0.5, 3.0},
    {"music.aif", 1.0, 3.0},
    {"magic.aif", 0.5, 3.0},
    {"analyze.aif", 0.15, 0.6},
};

class InterfaceSoundTest : public testing_support::ServicesTest,
                           public ::testing::WithParamInterface<SoundCase> {};

using InterfaceSoundsTest = testing_support::ServicesTest;

TEST_P(InterfaceSoundTest, IsAQuietWellFormedAiffOfTheRightLength)
{
    const SoundCase sound = GetParam();
    const QString path = platform::Resources::shared().path(QString::fromLatin1(sound.name));
    ASSERT_FALSE(path.isEmpty()) << sound.name << " not found under "
                                 << qPrintable(platform::Resources::shared().root());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    std::string error;
    const std::optional<Aiff> aiff = parseAiff(file.readAll(), error);
    ASSERT_TRUE(aiff) << sound.name << ": " << error;

    EXPECT_EQ(aiff->rate, 44100.0);
    EXPECT_LE(aiff->channels, 2);
    const double seconds = aiff->frames / aiff->rate;
    EXPECT_GE(seconds, sound.minSeconds) << sound.name;
    EXPECT_LE(seconds, sound.maxSeconds) << sound.name;

    // Audible, yet with ample headroom: no sample near full scale.
    const int peak = peakOf(aiff->samples, 0, aiff->samples.size());
    EXPECT_GT(peak, 32767 / 20) << sound.name << " is (nearly) silent";
    EXPECT_LT(peak, 32767 * 7 / 10) << sound.name << " is too loud";

    // The first and last quarter millisecond are close to silence, so starting
    // or stopping the sound does not click (a hard cut lands on an arbitrary
    // point of the wave, almost never this close to zero).
    const size_t edge = size_t(0.00025 * aiff->rate) * size_t(aiff->channels);
    const size_t count = aiff->samples.size();
    EXPECT_LT(peakOf(aiff->samples, 0, edge), 32767 / 100) << sound.name << " starts abruptly";
    EXPECT_LT(peakOf(aiff->samples, count - edge, count), 32767 / 100) << sound.name << " ends abruptly";
}

INSTANTIATE_TEST_SUITE_P(Shipped, InterfaceSoundTest, ::testing::ValuesIn(kSounds),
                         [](const ::testing::TestParamInfo<SoundCase>& info) {
                             std::string name = info.param.name;
                             return name.substr(0, name.find('.'));
                         });

// A real decoder reads the whole sound: Qt Multimedia's ffmpeg backend (the
// GStreamer one needs plugins a minimal system lacks), skipped where no
// decoding backend is present.
TEST_P(InterfaceSoundTest, DecodesWithQtMultimedia)
{
    const SoundCase sound = GetParam();
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    const QString path = platform::Resources::shared().path(QString::fromLatin1(sound.name));
    ASSERT_FALSE(path.isEmpty()) << sound.name;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    std::string error;
    const std::optional<Aiff> aiff = parseAiff(file.readAll(), error);
    ASSERT_TRUE(aiff) << error;

    QAudioDecoder decoder;
    if (!decoder.isSupported())
        GTEST_SKIP() << "no audio decoding backend";
    qint64 frames = 0;
    int rate = 0;
    bool finished = false;
    QString failure;
    // Buffers can still be waiting when "finished" arrives (a loaded machine
    // delivers the signals late): both drain everything available.
    auto drain = [&] {
        while (decoder.bufferAvailable()) {
            const QAudioBuffer buffer = decoder.read();
            if (!buffer.isValid())
                break;
            frames += buffer.frameCount();
            rate = buffer.format().sampleRate();
        }
    };
    QObject::connect(&decoder, &QAudioDecoder::bufferReady, &decoder, drain);
    QObject::connect(&decoder, &QAudioDecoder::finished, &decoder, [&] {
        drain();
        finished = true;
    });
    QObject::connect(&decoder, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error), &decoder,
                     [&](QAudioDecoder::Error) { failure = decoder.errorString(); });
    decoder.setSource(QUrl::fromLocalFile(path));
    decoder.start();
    ASSERT_TRUE(testing_support::waitUntil([&] { return finished || !failure.isEmpty(); }, 10000))
        << sound.name << " did not finish decoding";
    ASSERT_TRUE(failure.isEmpty()) << sound.name << ": " << qPrintable(failure);
    EXPECT_EQ(rate, 44100);
    // A decoder may pad or trim the last packet by a few frames.
    EXPECT_NEAR(double(frames), double(aiff->frames), 64.0) << sound.name;
}

// Each kind of event gets its own sound, not one file under five names.
TEST_F(InterfaceSoundsTest, DifferFromEachOther)
{
    std::vector<QByteArray> contents;
    for (const SoundCase& sound : kSounds) {
        QFile file(platform::Resources::shared().path(QString::fromLatin1(sound.name)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << sound.name;
        contents.push_back(file.readAll());
    }
    for (size_t i = 0; i < contents.size(); ++i)
        for (size_t j = i + 1; j < contents.size(); ++j)
            EXPECT_TRUE(contents[i] != contents[j]) << kSounds[i].name << " and " << kSounds[j].name;
}

} // namespace
