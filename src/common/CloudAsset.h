// A picture packaged as a file for upload to the public gallery. The asset
// owns its file: the file is removed when the asset is destroyed, so no
// upload leaves copies behind in the Documents folder.
#pragma once

#include <QString>

class CloudAsset {
public:
    explicit CloudAsset(QString filePath) : filePath_(std::move(filePath)) {}
    ~CloudAsset();
    CloudAsset(const CloudAsset&) = delete;
    CloudAsset& operator=(const CloudAsset&) = delete;

    const QString& fileURL() const { return filePath_; }

private:
    QString filePath_;
};
