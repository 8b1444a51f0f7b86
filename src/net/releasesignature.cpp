// SPDX-License-Identifier: GPL-3.0-or-later
#include "releasesignature.h"

#include <openssl/evp.h>

#include <memory>

namespace vtm {

QByteArray releasePublicKey()
{
    // These are the raw 32 bytes of the Ed25519 public key, in the form OpenSSL's raw-key import
    // takes, with no DER or PEM wrapping.
    static const unsigned char key[32] = {0xca, 0xfd, 0xa1, 0xc7, 0x9e, 0xb8, 0x22, 0x42, 0xa6, 0x3c, 0x0a,
                                          0x98, 0x09, 0x3b, 0x46, 0x39, 0x93, 0xdc, 0xb6, 0xfa, 0x5a, 0x94,
                                          0x70, 0xa9, 0x1c, 0x35, 0xd8, 0x97, 0x12, 0xf4, 0x3c, 0x21};
    return QByteArray(reinterpret_cast<const char *>(key), sizeof key);
}

bool verifyEd25519(const QByteArray &message, const QByteArray &signature, const QByteArray &publicKey)
{
    // Ed25519 signatures are 64 bytes and public keys 32, so any other size fails before OpenSSL
    // is called.
    if (signature.size() != 64 || publicKey.size() != 32)
        return false;
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char *>(publicKey.constData()),
                                    size_t(publicKey.size())),
        &EVP_PKEY_free);
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Ed25519 hashes internally, so the digest type stays null and the whole message goes to the
    // one-shot EVP_DigestVerify below.
    if (!key || !context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // Only 1 means a valid signature; 0 (mismatch) and negative values (errors) both give false.
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                            size_t(signature.size()),
                            reinterpret_cast<const unsigned char *>(message.constData()),
                            size_t(message.size())) == 1;
}

} // namespace vtm
