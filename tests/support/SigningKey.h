// A throwaway Ed25519 key for signing test releases.
#pragma once

#include <openssl/evp.h>
#include <string>

// Makes a new key pair on construction; publicKey() and sign() both read that pair, so a signature
// verifies against the public key of the same object.
class SigningKey {
public:
    SigningKey()
    {
        EVP_PKEY_CTX *context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(context);
        EVP_PKEY_keygen(context, &m_key);
        EVP_PKEY_CTX_free(context);
    }
    ~SigningKey() { EVP_PKEY_free(m_key); }
    // The object owns the raw key pointer, so a copy would free the same key twice.
    SigningKey(const SigningKey &) = delete;
    SigningKey &operator=(const SigningKey &) = delete;
    std::string publicKey() const
    {
        std::string raw(32, '\0');
        size_t length = 32;
        EVP_PKEY_get_raw_public_key(m_key, reinterpret_cast<unsigned char *>(raw.data()), &length);
        return raw;
    }
    std::string sign(const std::string &data) const
    {
        std::string signature(64, '\0');
        size_t length = 64;
        EVP_MD_CTX *context = EVP_MD_CTX_new();
        // The digest stays null because Ed25519 does its own hashing, and it signs the whole
        // message in one call, with no update steps.
        EVP_DigestSignInit(context, nullptr, nullptr, nullptr, m_key);
        EVP_DigestSign(context, reinterpret_cast<unsigned char *>(signature.data()), &length,
                       reinterpret_cast<const unsigned char *>(data.data()), data.size());
        EVP_MD_CTX_free(context);
        return signature;
    }

private:
    EVP_PKEY *m_key = nullptr;
};
