# SPDX-FileCopyrightText: 2027 Lumora developers
# SPDX-License-Identifier: MIT
# bash completion for lumora
_lumora() {
    local cur prev
    cur="${COMP_WORDS[COMP_CWORD]}"
    prev="${COMP_WORDS[COMP_CWORD-1]}"
    local options="--help --version --server --probe --link --product-name --locale --data-dir --cache-dir
        --cache-mb --connect-timeout --transfer-timeout --permission --editor --maintainer-token-file
        --sound --no-sound --log-file --log-level --headless --quit-after --script --dump-tree
        --screenshot --first-scene --redraw --frame-stats"
    local rotate_options="--shuffle --from --target --set --every --stop"
    local favourites_options="--set --force"
    case "$prev" in
        --data-dir|--cache-dir) COMPREPLY=($(compgen -d -- "$cur")); return ;;
        --log-file|--script|--screenshot|--frame-stats|--maintainer-token-file) COMPREPLY=($(compgen -f -- "$cur")); return ;;
        --log-level) COMPREPLY=($(compgen -W "debug info warning error" -- "$cur")); return ;;
        --permission) COMPREPLY=($(compgen -W "Granted Denied ShouldAsk" -- "$cur")); return ;;
        --redraw) COMPREPLY=($(compgen -W "changes always" -- "$cur")); return ;;
        --first-scene) COMPREPLY=($(compgen -W "Menu Yatay" -- "$cur")); return ;;
        --from) COMPREPLY=($(compgen -W "favourites popular keyword:" -- "$cur")); return ;;
        --target) COMPREPLY=($(compgen -W "home lock both each-monitor" -- "$cur")); return ;;
        --set) COMPREPLY=($(compgen -W "Phone Tablet" -- "$cur")); return ;;
        --every) COMPREPLY=($(compgen -W "1h 3h daily" -- "$cur")); return ;;
    esac
    case "${COMP_WORDS[1]:-}" in
        rotate) COMPREPLY=($(compgen -W "$rotate_options $options" -- "$cur")); return ;;
        favourites)
            if ((COMP_CWORD == 2)); then
                COMPREPLY=($(compgen -W "export import --help" -- "$cur"))
            elif [[ "$cur" == -* ]]; then
                COMPREPLY=($(compgen -W "$favourites_options $options" -- "$cur"))
            else
                COMPREPLY=($(compgen -f -- "$cur"))
            fi
            return ;;
    esac
    if ((COMP_CWORD == 1)) && [[ "$cur" != -* ]]; then
        COMPREPLY=($(compgen -W "rotate favourites" -- "$cur"))
    else
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
    fi
}
complete -F _lumora lumora
