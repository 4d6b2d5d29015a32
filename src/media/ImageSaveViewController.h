// The export picker for a picture file: the same as the document export
// picker (`onPick` gets the destination, `onDismiss` runs on a cancel).
#pragma once

#include "media/DocumentSaveViewController.h"

class ImageSaveViewController : public DocumentSaveViewController {
    Q_OBJECT
public:
    using DocumentSaveViewController::DocumentSaveViewController;
};
