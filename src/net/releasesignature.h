// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace vtm {

// The public half of the release key (Ed25519, 32 bytes). A package the version check offers is
// kept only when this key signed it; the private half never leaves the release machine.
QByteArray releasePublicKey();

// True when `signature` (64 bytes) is the Ed25519 signature of `message` under `publicKey`
// (32 bytes). Anything malformed is no signature.
bool verifyEd25519(const QByteArray &message, const QByteArray &signature, const QByteArray &publicKey);

} // namespace vtm
