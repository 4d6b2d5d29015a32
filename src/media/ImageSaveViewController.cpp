#include "media/ImageSaveViewController.h"
