#pragma once
// The avatar file: a small level ("flimbs-avatar") whose primitives are the avatar's layers,
// so that the level loader can paint it. Written gzip-compressed; read back into layers.
#include "app/XmlUtil.h"

#include <string>

class AvatarLayers;

// The document of the layers: debug, globals 128 x 128, empty traps and preflimbs, one
// "prim" per layer with an image (layer order), the content hash last.
XmlDocument BuildAvatarDocument(const AvatarLayers& layers);
// Writes the document to the user path (gzip level 9, through a temporary file). False
// (logged) when the save failed; the previous file is then untouched.
bool WriteAvatarFile(const AvatarLayers& layers, const std::string& path);

// Reads an avatar document into the layers. False, with the layers unchanged, when the
// document has no root; otherwise every layer image is released and the prims read in turn
// until one names a layer outside 0..5. Texts are checked: a number that does not parse, is
// not finite or is huge takes its default; an image outside the game's folders leaves its
// layer empty.
bool ReadAvatarDocument(xmlDoc* doc, AvatarLayers& layers);
// Loads the file (gzip or plain) and reads it; false when it cannot be loaded.
bool LoadAvatarFile(const std::string& path, AvatarLayers& layers);
