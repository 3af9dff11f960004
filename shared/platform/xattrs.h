// Extended attributes that a copy keeps: the `user.` namespace and the POSIX ACLs
// (system.posix_acl_access, system.posix_acl_default). Others (security., trusted.)
// belong to the system where the file lies and are not carried over.
#pragma once

namespace platform {

// What CopyExtendedAttributes did.
struct CopiedAttributes {
  bool accessAcl = false;   // an access ACL was copied
  bool defaultAcl = false;  // a default ACL was copied
  bool readFailed = false;  // the failure, if any, was reading the source's
};

// Copies the kept attributes from one open file or directory to another. An attribute
// that the target's file system does not support is left out silently. 0 or an errno
// value.
int CopyExtendedAttributes(int from, int to, CopiedAttributes& copied);

// True when the directory has a default ACL, which a file created in it inherits.
bool HasDefaultAcl(int directoryFd);
// Removes an access ACL from the file (one it inherited), leaving its permission bits;
// 0 or an errno value, 0 also when it has none or the file system has no ACLs.
int RemoveAccessAcl(int fd);
// The same for a directory's default ACL.
int RemoveDefaultAcl(int fd);

}  // namespace platform
