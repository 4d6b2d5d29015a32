// The table of fuzz targets (explicit, so that no target registers itself
// from a static initialiser) and the helpers they share.
#include "FuzzTargets.h"

#include "targets/Targets.h"

#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace fuzz {

// The table is built on the first call and never changes afterwards, so the pointers findTarget()
// hands out stay valid for the rest of the process. A row pairs a target's name with its reader
// and its seed maker; the two CSV rows share one seed maker, so both readers start from the same
// corpus.
const QList<Target>& targets()
{
    static const QList<Target> all = {
        {"plist_binary", runPlistBinary, seedsPlistBinary},
        {"plist_xml", runPlistXml, seedsPlistXml},
        {"keyed_archive", runKeyedArchive, seedsKeyedArchive},
        {"pdl_data", runPDLData, seedsPDLData},
        {"pdl_metadata", runPDLMetadata, seedsPDLMetadata},
        {"image_properties", runImageProperties, seedsImageProperties},
        {"element_properties", runElementProperties, seedsElementProperties},
        {"element_state", runElementState, seedsElementState},
        {"project_package", runProjectPackage, seedsProjectPackage},
        {"defaults_file", runDefaultsFile, seedsDefaultsFile},
        {"csv_named", runCSVNamed, seedsCSV},
        {"csv_enumerated", runCSVEnumerated, seedsCSV},
        {"remote_config", runRemoteConfig, seedsRemoteConfig},
        {"callable_answer", runCallableAnswer, seedsCallableAnswer},
        {"notes_json", runNotesJson, seedsNotesJson},
        {"jpeg_mpf", runJpegMpf, seedsJpegMpf},
        {"xmp", runXmp, seedsXmp},
        {"heif_depth", runHeifDepth, seedsHeifDepth},
        {"image_decode", runImageDecode, seedsImageDecode},
        {"photo_index", runPhotoIndex, seedsPhotoIndex},
    };
    return all;
}

// Compares the whole name, case included, and returns nullptr when no row matches, so a caller has
// to check before it runs the target.
const Target* findTarget(const QString& name)
{
    for (const Target& target : targets()) {
        if (name == QLatin1String(target.name))
            return &target;
    }
    return nullptr;
}

void require(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "fuzz target finding: %s\n", what);
    // abort() need not flush stdio streams, so the message is pushed out first.
    std::fflush(stderr);
    std::abort();
}

QString scratchFolder()
{
    // One folder serves the whole process. Its removal hangs on the static's destructor, which
    // abort() skips, so a finding leaves the folder behind.
    static QTemporaryDir dir;
    require(dir.isValid(), "cannot make a scratch folder");
    return dir.path();
}

} // namespace fuzz
