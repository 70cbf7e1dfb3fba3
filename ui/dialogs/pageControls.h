#pragma once

// The controls of each page dialog by name, as its builder made them. The
// builder keeps the struct in its dialog (PageDialog::controls); the page
// behaviour takes it from there and reaches its controls through it. Each
// control also carries its id as object name and "controlId" property, which
// tests and assistive technology find it by.

class DropDownList;
class ModelList;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QToolButton;

// Dialog 100, the CD page.
struct CdPageControls {
    ModelList *tracks = nullptr;          // 101
    QPushButton *play = nullptr;          // 110
    QPushButton *stop = nullptr;          // 111
    QPushButton *refresh = nullptr;       // 112
    QCheckBox *useCddb = nullptr;         // 113
    QCheckBox *superGrab = nullptr;       // 118
    QLineEdit *artist = nullptr;          // 103
    QLineEdit *title = nullptr;           // 105
    QLineEdit *comment = nullptr;         // 107
    QLineEdit *category = nullptr;        // 123
    QComboBox *drive = nullptr;           // 115
    DropDownList *grabber = nullptr;      // 117
    QLineEdit *tempDir = nullptr;         // 120
    QLineEdit *custom = nullptr;          // 122
    QToolButton *chooseDrive = nullptr;   // 128: "..." beside the drive, a disc image
    QToolButton *chooseTempDir = nullptr; // 129: "..." beside the temporary directory
    QSpinBox *readOffset = nullptr;       // 126, its label 125
    QCheckBox *ejectWhenDone = nullptr;   // 127
    QLabel *cover = nullptr;              // 130: the disc's cover beside the list
};

// Dialog 200, the MP3 page.
struct Mp3PageControls {
    DropDownList *encoder = nullptr;           // 202
    QComboBox *bitrate = nullptr;              // 204
    QCheckBox *lowPriority = nullptr;          // 205
    QCheckBox *highQuality = nullptr;          // 206
    QSpinBox *encodersAtOnce = nullptr;        // 213
    QLineEdit *mp3Directory = nullptr;         // 208
    QLineEdit *custom = nullptr;               // 210
    QCheckBox *removeDeselect = nullptr;       // 211
    QCheckBox *id3v2Tag = nullptr;             // 215
    QCheckBox *showToolWindows = nullptr;      // 214
    QToolButton *chooseMp3Directory = nullptr; // 216: "..." beside the MP3 directory
    QCheckBox *writeLogAndCue = nullptr;       // 217
    QCheckBox *writePlaylist = nullptr;        // 218
    QCheckBox *replayGainTags = nullptr;       // 219
    QCheckBox *wavListAsAlbum = nullptr;       // 220
    QCheckBox *coverArt = nullptr;             // 221
};

// Dialog 300, the WAV page.
struct WavPageControls {
    ModelList *files = nullptr; // 32776
};

// Dialog 400, the CDDB page.
struct CddbPageControls {
    QListWidget *servers = nullptr;          // 402
    QPushButton *addServer = nullptr;        // 405
    QPushButton *deleteServer = nullptr;     // 406
    QListWidget *httpServers = nullptr;      // 404
    QPushButton *addHttpServer = nullptr;    // 407
    QPushButton *deleteHttpServer = nullptr; // 408
    QLineEdit *newServer = nullptr;          // 411
    QCheckBox *useHttp = nullptr;            // 412
    QCheckBox *tryAll = nullptr;             // 415
    QPushButton *update = nullptr;           // 409
    QLineEdit *proxy = nullptr;              // 414
    QLineEdit *email = nullptr;              // 419
    QLineEdit *musicBrainzServer = nullptr;  // 424
    QCheckBox *useMusicBrainz = nullptr;     // 422
    QLineEdit *format = nullptr;             // 417
    QLineEdit *fallbackFormat = nullptr;     // 421
    QLineEdit *accurateRipServer = nullptr;  // 426, its label 425
    QLineEdit *coverArtServer = nullptr;     // 428, its label 427
};

// Dialog 500, the fuzzy-match dialog.
struct FuzzyMatchControls {
    QListWidget *matches = nullptr; // 501
    QPushButton *ok = nullptr;      // 1
    QPushButton *cancel = nullptr;  // 2
};

// Dialog 600, the About page.
struct AboutPageControls {
    QLineEdit *contact = nullptr; // 419
    QLabel *toolFile = nullptr;   // 420
};
