// The master entries: the names of the 16 raw values (0..127) of the master
// section. Range and display are params/descriptors.cpp's master table; the
// conversions into the engine are CPIBase::setMasterRaw's.
#pragma once

enum MasterEntry : int {
    kMasterLevel = 2,  // "Master"
    kMasterPan = 3,
    kMasterReverb = 4,
    kMasterPreset = 5,  // reverb preset
    kMasterPredelay = 6,
    kMasterTime = 7,
    kMasterSize = 8,
    kMasterStructure = 9,
    kMasterFusion = 10,
    kMasterDamping = 11,
    kMasterReverbOn = 12,  // "On"
};
