// The reader functions and seed makers behind the table in FuzzTargets.cpp.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

namespace fuzz {

#define VL_FUZZ_TARGET(name)                  \
    void run##name(const QByteArray& input);  \
    QList<QByteArray> seeds##name();

VL_FUZZ_TARGET(PlistBinary)
VL_FUZZ_TARGET(PlistXml)
VL_FUZZ_TARGET(KeyedArchive)
VL_FUZZ_TARGET(PDLData)
VL_FUZZ_TARGET(PDLMetadata)
VL_FUZZ_TARGET(ImageProperties)
VL_FUZZ_TARGET(ElementProperties)
VL_FUZZ_TARGET(ElementState)
VL_FUZZ_TARGET(ProjectPackage)
VL_FUZZ_TARGET(DefaultsFile)
VL_FUZZ_TARGET(RemoteConfig)
VL_FUZZ_TARGET(CallableAnswer)
VL_FUZZ_TARGET(NotesJson)
VL_FUZZ_TARGET(JpegMpf)
VL_FUZZ_TARGET(Xmp)
VL_FUZZ_TARGET(HeifDepth)
VL_FUZZ_TARGET(ImageDecode)
VL_FUZZ_TARGET(PhotoIndex)

#undef VL_FUZZ_TARGET

void runCSVNamed(const QByteArray& input);
void runCSVEnumerated(const QByteArray& input);
QList<QByteArray> seedsCSV();

// A small picture with some structure (a gradient and a disc), for seeds.
QImage samplePicture(int width, int height);

} // namespace fuzz
