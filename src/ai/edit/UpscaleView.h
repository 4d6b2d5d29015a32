// The upscale screen as a result viewer opens it: on the picture the AI
// session holds as its temporary image, ready to send, covering the window.
#pragma once

class KestruneUpscale;
class QWidget;

class UpscaleView {
public:
    // Presents a new upscale screen whose picture is `KestruneUser`'s
    // temporary image full screen over the window of `presenter`, without
    // animation, and answers it (nullptr without a presenter).
    static KestruneUpscale* present(QWidget* presenter);
};
