# SPDX-FileCopyrightText: 2027 Lumora developers
# SPDX-License-Identifier: MIT
# bash completion for lumora-server
_lumora_server() {
    local cur prev
    cur="${COMP_WORDS[COMP_CWORD]}"
    prev="${COMP_WORDS[COMP_CWORD-1]}"
    local serve_options="--help --version --listen --root --db --db-connections --store-threads
        --maintainer-token-file --threads --max-connections --max-connections-per-address --trusted-proxy
        --likes-per-minute --like-burst --metrics-listen --render-cache --render-cache-mb --render-threads
        --renders-waiting"
    local seed_options="--help --root --db --collection --pictures --other-apps-url --original-side"
    local import_options="--help --root --db --collection --manifest"
    case "$prev" in
        --root|--render-cache) COMPREPLY=($(compgen -d -- "$cur")); return ;;
        --db|--manifest|--maintainer-token-file) COMPREPLY=($(compgen -f -- "$cur")); return ;;
    esac
    case "${COMP_WORDS[1]:-}" in
        seed) COMPREPLY=($(compgen -W "$seed_options" -- "$cur")); return ;;
        import) COMPREPLY=($(compgen -W "$import_options" -- "$cur")); return ;;
    esac
    if ((COMP_CWORD == 1)) && [[ "$cur" != -* ]]; then
        COMPREPLY=($(compgen -W "serve seed import" -- "$cur"))
    else
        COMPREPLY=($(compgen -W "$serve_options" -- "$cur"))
    fi
}
complete -F _lumora_server lumora-server
