#!/bin/sh
# Installs the real applications the end-to-end tests run that Debian does not
# package, at pinned versions, into a cache outside the source tree:
# $VELTA_APPS_CACHE, by default ~/.cache/velta-host/apps. Idempotent; prints
# the folder of the application asked for.   install-apps.sh node-red
set -eu
cache=${VELTA_APPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/velta-host/apps}
NODE_RED_VERSION=4.1.18
# A real OpenID provider and a real client library, for the sign-in test.
OIDC_PROVIDER_VERSION=8.8.1
OPENID_CLIENT_VERSION=5.7.1

npm_ready() {
    command -v npm > /dev/null && return 0
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends nodejs npm >&2
}

case "${1:-}" in
node-red)
    dir="$cache/node-red-$NODE_RED_VERSION"
    if [ ! -x "$dir/node_modules/.bin/node-red" ]; then
        npm_ready
        mkdir -p "$dir"
        npm install --prefix "$dir" --no-audit --no-fund --omit=dev --loglevel=error \
            "node-red@$NODE_RED_VERSION" >&2
    fi
    echo "$dir"
    ;;
oidc)
    dir="$cache/oidc-$OIDC_PROVIDER_VERSION-$OPENID_CLIENT_VERSION"
    if [ ! -d "$dir/node_modules/openid-client" ] || [ ! -d "$dir/node_modules/oidc-provider" ]; then
        npm_ready
        mkdir -p "$dir"
        npm install --prefix "$dir" --no-audit --no-fund --omit=dev --loglevel=error \
            "oidc-provider@$OIDC_PROVIDER_VERSION" "openid-client@$OPENID_CLIENT_VERSION" >&2
    fi
    echo "$dir"
    ;;
*)
    echo "usage: install-apps.sh node-red|oidc" >&2
    exit 2
    ;;
esac
